// The clock of Morse keying that comes without a frame marker (a station
// calling CQ, a beacon's words before its first frame): from the lengths of
// the key-down runs in a stretch of baseband, its dot length; from the
// quietest and loudest parts, its noise and key-down level. Only keying
// well above the noise is measured: noise, a steady tone or too few
// elements give nothing, so the free-text search is never run on them.
#pragma once

#include "qire/morse/baseband_ring.h"

#include <optional>

namespace qire::morse {

struct KeyingClock {
    double Start = 0.0;   // baseband position a slot before the first sign to read
    double Slot = 0.0;    // dot length in baseband samples
    double Noise = 0.0;   // mean slot energy with the key up
    double Signal = 0.0;  // mean extra slot energy with the key down, over Noise
    // Letter and word gaps over 3 and 7 dots: above 1 when they are
    // stretched as Farnsworth senders do; 0 when too few gaps were heard.
    double GapStretch = 0.0;
    // Dots of a dash: three for most senders; 0 when too few were heard.
    double DashDots = 0.0;
};

// Looks at [from, to); dot lengths between minSlot and maxSlot.
std::optional<KeyingClock> MeasureKeying(const BasebandRing& history, double from, double to, double minSlot,
                                         double maxSlot);

}  // namespace qire::morse
