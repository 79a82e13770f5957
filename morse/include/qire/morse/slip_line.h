// A straight line through the slips a reading took: each sign's start
// against where the clock put it, in eighths of a dot, over the slot it
// starts at. Its slope says how far the clock's dot is off, its value at
// slot 0 how far its start is: the field trellis and the free text both
// correct their clock so and read again.
#pragma once

#include <span>
#include <utility>

namespace qire::morse {

struct SlipLine {
    double Slope = 0.0;      // eighths a slot
    double MeanSlot = 0.0;   // the line passes through the means
    double MeanSlip = 0.0;
    // Its value at slot 0 for a slope given (one clamped, say).
    double AtStart(double slope) const { return MeanSlip - slope * MeanSlot; }
};

// `slips`: (slot, eighths) of each sign.
inline SlipLine FitSlipLine(std::span<const std::pair<double, double>> slips)
{
    SlipLine line;
    if (slips.empty())
        return line;
    for (const auto& [k, e] : slips) {
        line.MeanSlot += k;
        line.MeanSlip += e;
    }
    line.MeanSlot /= static_cast<double>(slips.size());
    line.MeanSlip /= static_cast<double>(slips.size());
    double kk = 0.0, ke = 0.0;
    for (const auto& [k, e] : slips) {
        kk += (k - line.MeanSlot) * (k - line.MeanSlot);
        ke += (k - line.MeanSlot) * (e - line.MeanSlip);
    }
    line.Slope = kk > 0.0 ? ke / kk : 0.0;
    return line;
}

}  // namespace qire::morse
