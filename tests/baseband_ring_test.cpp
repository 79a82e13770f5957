// The baseband ring: it starts small and grows with the audio up to its
// capacity, and every window it still holds sums to what was appended,
// before, while and after it grows and once it wraps.
#include "qire/morse/baseband_ring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <random>
#include <vector>

namespace {

TEST(BasebandRing, GrowsToItsCapacityAndKeepsEveryWindow)
{
    constexpr std::size_t Capacity = std::size_t{1} << 14;
    qire::morse::BasebandRing history(Capacity);
    EXPECT_LT(history.Room(), Capacity);

    std::mt19937 random(5);
    std::normal_distribution<float> gauss;
    std::vector<std::complex<float>> all;
    std::size_t block = 1;
    while (all.size() < 3 * Capacity) {
        std::vector<std::complex<float>> samples(block);
        std::vector<float> pitch(block);
        for (std::size_t i = 0; i < block; ++i) {
            samples[i] = {gauss(random), gauss(random)};
            pitch[i] = float(all.size() + i);
        }
        history.Append(samples, pitch);
        all.insert(all.end(), samples.begin(), samples.end());
        block = block * 7 % 3001 + 1;

        // Windows ending at the newest sample and reaching back as far as held.
        const auto end = history.End();
        ASSERT_EQ(end, std::int64_t(all.size()));
        for (std::int64_t length : {std::int64_t{1}, std::int64_t{37}, end - history.Oldest()}) {
            length = std::min(length, end - history.Oldest());
            std::complex<double> direct;
            for (std::int64_t n = end - length; n < end; ++n)
                direct += std::complex<double>(all[std::size_t(n)]);
            const std::complex<double> held = history.Sum(double(end), double(length));
            ASSERT_NEAR(held.real(), direct.real(), 1e-6 * double(length)) << "at " << end << ", " << length;
            ASSERT_NEAR(held.imag(), direct.imag(), 1e-6 * double(length));
        }
        EXPECT_EQ(history.PitchAt(double(history.Oldest())), float(history.Oldest()));
    }
    EXPECT_EQ(history.Room(), Capacity);
    EXPECT_EQ(history.Oldest(), history.End() - std::int64_t(Capacity - 1));
}

}  // namespace
