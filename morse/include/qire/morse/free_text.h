// Decodes the text the beacon sends between frames ("HI HI", "DIGI ON",
// a call) on the clock of the frame before it, or of the marker after it
// when no frame came before (the call that opens a pass): a Viterbi search over the
// whole Morse alphabet, letter and word gaps and idle slots, with each
// sign's confidence from a backward pass. Noise decodes to idle slots, so
// nothing is written for it.
#pragma once

#include "qire/morse/baseband_ring.h"
#include "qire/morse/sign_shape.h"

#include <optional>
#include <vector>

namespace qire::morse {

// Beacon words after a frame fit in this many dot slots ("DIGI OFF HI HI").
inline constexpr int MaxTextSlots = 160;
// Text whose extent is known (up to the next marker) is decoded in one
// search of at most this many slots: a minute at 22 WPM.
inline constexpr int LongestText = 1100;

struct TextSign {
    char Letter = 0;        // 0 for a word gap
    double Confidence = 0.0;
    double Start = 0.0;     // baseband positions
    double End = 0.0;
};

// `start` is where the text's first slot starts (after the frame, or a
// whole number of slots before the marker); `slots` how many slots the text
// may take (up to the next marker); `noise` and `signal` as measured on the
// frame or the marker. `unseen` more slots after those may be taken by
// signs without scoring anything there (the audio is not in yet), so a sign
// cut off at the end is read as the start of a longer one, not as a word
// end. `gapStretch`: letter and word gaps over 3 and 7 dots (Farnsworth).
// `turn`: slots of a turn of the sender's spin fading, as the frame before
// found it (0: none); without one (no frame told), the text is looked at
// for a turn of its own. `dashDots`: the dots of a dash, as the frame's
// marker fitted them.
struct FreeText {
    std::vector<TextSign> Signs;
    double SpinPeriod = 0.0;  // the turn the text was read on (0: none)
};
FreeText DecodeFreeText(const BasebandRing& history, double start, double slot, double noise, double signal,
                        int slots, int unseen = 0, double gapStretch = 1.0, std::optional<double> turn = 0.0,
                        double dashDots = PlainDash);

}  // namespace qire::morse
