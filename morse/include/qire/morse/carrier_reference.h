// The carrier's phase over a frame, from the key-down slots of a first
// reading, so that each slot can be judged coherently: against the phase of
// the key-down slots around it rather than by its energy alone.
#pragma once

#include "qire/morse/baseband_ring.h"

#include <complex>
#include <span>
#include <vector>

namespace qire::morse {

struct CarrierReference {
    // Multiplies slot k's complex sum: takes off the phase the mixer's
    // jitter and the tone's residual frequency put on it.
    std::vector<std::complex<double>> Spin;
    // The turned sums of the key-down slots around slot k (slot k left
    // out), in units of the noise's RMS per slot: its direction is the
    // carrier's phase there, its length how well that phase is known.
    std::vector<std::complex<double>> Reference;
    // How far those slots agree: the reference's length over the sum of
    // their lengths, near 1 where the phase held over the window, or turned
    // steadily across it (then the reference follows the turn), small where
    // it wandered within it (the tone swung about the pitch tracked).
    std::vector<double> Coherence;
};

// `keyDown[k]` are slot k's complex sums where the first reading had the key
// down (zero elsewhere), in units of the noise's RMS; slot k of the frame
// starts at `fieldStart + k * slot` in the history (whose pitch track is the
// mixer's).
CarrierReference EstimateCarrier(const BasebandRing& history, double fieldStart, double slot,
                                 std::span<const std::complex<double>> keyDown);

}  // namespace qire::morse
