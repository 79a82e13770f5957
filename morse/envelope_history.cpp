// Ring of running sums of the baseband.
#include "qire/morse/envelope_history.h"

#include <algorithm>
#include <cmath>

namespace qire::morse {

// The capacity must be a power of two, because masking with capacity - 1 stands in for modulo.
EnvelopeHistory::EnvelopeHistory(std::size_t capacity)
    : mask_(capacity - 1), sums_(capacity), samples_(capacity), pitch_(capacity)
{
}

void EnvelopeHistory::Append(std::span<const std::complex<float>> baseband, std::span<const float> pitch)
{
    for (std::size_t i = 0; i < baseband.size(); ++i) {
        const std::size_t at = static_cast<std::size_t>(end_) & mask_;
        // Stored before this sample is added, so an entry sums only what precedes it; Truncate and
        // SumTo rely on that.
        sums_[at] = running_;
        samples_[at] = baseband[i];
        pitch_[at] = pitch[i];
        running_ += std::complex<double>(baseband[i]);
        ++end_;
    }
    reached_ = std::max(reached_, end_);
}

void EnvelopeHistory::Truncate(std::int64_t end)
{
    end = std::clamp(end, Oldest(), end_);
    if (end == end_)
        return;
    end_ = end;
    // Later appends then continue from the total that stood before sample end.
    running_ = sums_[static_cast<std::size_t>(end) & mask_];
}

std::int64_t EnvelopeHistory::Oldest() const
{
    // Counted from the furthest end reached, since truncating does not bring back overwritten
    // entries: mask_ 7 and reached_ 20 give 13.
    return std::max<std::int64_t>(0, reached_ - static_cast<std::int64_t>(mask_));
}

std::complex<double> EnvelopeHistory::SumTo(double at) const
{
    at = std::clamp(at, static_cast<double>(Oldest()), static_cast<double>(end_));
    const auto n = static_cast<std::int64_t>(at);
    if (n >= end_)
        return running_;
    const std::size_t i = static_cast<std::size_t>(n) & mask_;
    const double frac = at - static_cast<double>(n);
    // A position of 5.25 adds a quarter of sample 5.
    return sums_[i] + frac * std::complex<double>(samples_[i]);
}

double EnvelopeHistory::Energy(double to, double length) const
{
    return std::norm(Sum(to, length));
}

std::complex<double> EnvelopeHistory::Sum(double to, double length) const
{
    // Both ends are clamped to the held range, so a window reaching past it is shortened.
    return SumTo(to) - SumTo(to - length);
}

double EnvelopeHistory::PitchAt(double at) const
{
    // With nothing held, the clamp below would get an upper bound of -1, under its lower one.
    if (end_ == 0)
        return 0.0;
    const auto n = std::clamp<std::int64_t>(static_cast<std::int64_t>(at), Oldest(), end_ - 1);
    return pitch_[static_cast<std::size_t>(n) & mask_];
}

}  // namespace qire::morse
