// Ring of running sums of the baseband.
#include "qire/morse/baseband_ring.h"

#include <algorithm>
#include <cmath>

namespace qire::morse {

namespace {
constexpr std::size_t FirstRoom = 4096;  // 8 s of baseband at 500 Hz
}

// The capacity must be a nonzero power of two: places are found with `& mask_`, which equals a
// remainder only for such sizes.
BasebandRing::BasebandRing(std::size_t capacity)
    : capacity_(capacity), mask_(std::min(capacity, FirstRoom) - 1), sums_(mask_ + 1), samples_(mask_ + 1),
      pitch_(mask_ + 1)
{
}

// Until the ring is at its capacity nothing has wrapped: sample n is at n,
// and the larger ring keeps it there.
void BasebandRing::Grow()
{
    const std::size_t room = std::min(capacity_, 2 * (mask_ + 1));
    sums_.resize(room);
    samples_.resize(room);
    pitch_.resize(room);
    mask_ = room - 1;
}

void BasebandRing::Append(std::span<const std::complex<float>> baseband, std::span<const float> pitch)
{
    for (std::size_t i = 0; i < baseband.size(); ++i) {
        if (static_cast<std::size_t>(end_) > mask_ && mask_ + 1 < capacity_)
            Grow();
        const std::size_t at = static_cast<std::size_t>(end_) & mask_;
        // Stored before the sample is added, so the sum at n covers samples 0 to n - 1; Truncate
        // and SumTo rely on this.
        sums_[at] = running_;
        samples_[at] = baseband[i];
        pitch_[at] = pitch[i];
        running_ += std::complex<double>(baseband[i]);
        ++end_;
    }
    // Truncate leaves this high mark alone, since samples written over before a cut do not come
    // back.
    reached_ = std::max(reached_, end_);
}

void BasebandRing::Truncate(std::int64_t end)
{
    end = std::clamp(end, Oldest(), end_);
    if (end == end_)
        return;
    end_ = end;
    running_ = sums_[static_cast<std::size_t>(end) & mask_];
}

std::int64_t BasebandRing::Oldest() const
{
    if (mask_ + 1 < capacity_)
        return 0;  // not grown to its capacity: nothing was written over
    // With 8192 places and 10000 samples reached, the oldest is 10000 - 8191 = 1809.
    return std::max<std::int64_t>(0, reached_ - static_cast<std::int64_t>(mask_));
}

std::complex<double> BasebandRing::SumTo(double at) const
{
    at = std::clamp(at, static_cast<double>(Oldest()), static_cast<double>(end_));
    const auto n = static_cast<std::int64_t>(at);
    if (n >= end_)
        return running_;
    const std::size_t i = static_cast<std::size_t>(n) & mask_;
    const double frac = at - static_cast<double>(n);
    return sums_[i] + frac * std::complex<double>(samples_[i]);
}

// Squared magnitude of the complex sum, so samples of opposing phase cancel rather than add.
double BasebandRing::Energy(double to, double length) const
{
    return std::norm(Sum(to, length));
}

// Parts of the window outside the history held add nothing, because SumTo clamps both ends.
std::complex<double> BasebandRing::Sum(double to, double length) const
{
    return SumTo(to) - SumTo(to - length);
}

double BasebandRing::PitchAt(double at) const
{
    if (end_ == 0)
        return 0.0;
    const auto n = std::clamp<std::int64_t>(static_cast<std::int64_t>(at), Oldest(), end_ - 1);
    return pitch_[static_cast<std::size_t>(n) & mask_];
}

}  // namespace qire::morse
