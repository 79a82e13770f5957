// The recent baseband of the tracked tone, kept as running sums so that the
// energy of any window (a dot slot at any speed and any phase) costs two
// look-ups. A ring that grows with the audio up to a fixed size, so that
// memory does not grow with the recording and a short one costs little.
#pragma once

#include <complex>
#include <cstdint>
#include <span>
#include <vector>

namespace qire::morse {

class BasebandRing {
public:
    // Holds the last `capacity` baseband samples (a power of two).
    explicit BasebandRing(std::size_t capacity = std::size_t{1} << 17);
    // Samples the ring has room for now; it doubles up to the capacity.
    std::size_t Room() const { return mask_ + 1; }

    void Append(std::span<const std::complex<float>> baseband, std::span<const float> pitch);
    // Drops the samples from `end` on (a provisional tail, or samples the
    // front end mixes again); later appends continue from there.
    void Truncate(std::int64_t end);

    // Samples appended so far; valid positions are [Oldest(), End()].
    std::int64_t End() const { return end_; }
    std::int64_t Oldest() const;

    // |sum of the samples in [to - length, to)|², at fractional positions.
    double Energy(double to, double length) const;
    // The sum itself (its phase is the carrier's over the window).
    std::complex<double> Sum(double to, double length) const;
    // The pitch the sample at `at` was mixed with.
    double PitchAt(double at) const;

private:
    std::complex<double> SumTo(double at) const;
    void Grow();

    std::size_t capacity_;
    std::size_t mask_;
    std::vector<std::complex<double>> sums_;  // sums_[n & mask_]: samples before n
    std::vector<std::complex<float>> samples_;
    std::vector<float> pitch_;
    std::complex<double> running_{};
    std::int64_t end_ = 0;
    std::int64_t reached_ = 0;  // the furthest end so far: the ring holds nothing older than its size before it
};

}  // namespace qire::morse
