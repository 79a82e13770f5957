// The carrier's phase over a frame: the mixer's pitch wanders around the
// tone (the tracker's jitter) and sits off it by a residual frequency; after
// the correction every key-down slot must lie along its reference.
#include "qire/morse/carrier_reference.h"
#include "qire/morse/baseband_ring.h"
#include "qire/morse/tone_front_end.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace {

using qire::morse::BasebandRing;

struct CarrierCase {
    const char* name;
    double residualHz;  // the tone less the mixer's smooth pitch
    double wanderHz;    // the tone's own swing, every half second, that the mixer did not follow
    double excursionHz; // the tone off by this for 1.5 s (from 5 s on), the mixer not following
};

void PrintTo(const CarrierCase& c, std::ostream* os)
{
    *os << c.name;
}

class Carrier : public ::testing::TestWithParam<CarrierCase> {};

// Where the pitch tracked follows the tone, every key-down slot lies along
// its reference and the slots agree; where the tone strays from it for a
// moment, the reference follows the turn; where it swings back and forth,
// the slots disagree, and the coherence says so.
TEST_P(Carrier, KeyDownSlotsLieAlongTheirReference)
{
    const double rate = qire::morse::ToneFrontEnd::BasebandRate;
    const double slot = 1.2 / 22.0 * rate;  // 22 WPM
    const int slots = 400;
    const double fieldStart = 100.0;
    // A keying of dots and dashes with letter gaps, repeated.
    const std::vector<int> keying = {1, 0, 1, 1, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0, 0, 0};
    auto keyed = [&](double at) {
        const double k = (at - fieldStart) / slot;
        return k >= 0 && keying[static_cast<std::size_t>(k) % keying.size()] == 1;
    };

    // The mixer's pitch: a drift of 0.3 Hz/s, a 1.3 Hz dip for a second and
    // a fast wobble. The tone drifts alike, without the dip and wobble.
    BasebandRing history;
    const auto total = static_cast<int>(fieldStart + (slots + 2) * slot);
    std::vector<std::complex<float>> baseband(static_cast<std::size_t>(total));
    std::vector<float> pitch(baseband.size());
    double phase = 0.0;
    for (int n = 0; n < total; ++n) {
        const double t = n / rate;
        const double jitter = (t > 8.0 && t < 9.0 ? -1.3 : 0.0) + 0.5 * std::sin(2.0 * std::numbers::pi * 1.1 * t);
        pitch[static_cast<std::size_t>(n)] = static_cast<float>(700.0 + 0.3 * t + jitter);
        const double swing = static_cast<int>(t / 0.5) % 2 == 0 ? GetParam().wanderHz : -GetParam().wanderHz;
        const double excursion = t > 5.0 && t < 6.5 ? GetParam().excursionHz : 0.0;
        phase += 2.0 * std::numbers::pi * (GetParam().residualHz + swing + excursion - jitter) / rate;
        baseband[static_cast<std::size_t>(n)] = keyed(n) ? std::polar(1.0f, static_cast<float>(phase)) : 0.0f;
    }
    history.Append(baseband, pitch);

    std::vector<std::complex<double>> down(static_cast<std::size_t>(slots));
    for (int k = 0; k < slots; ++k)
        if (keyed(fieldStart + (k + 0.5) * slot))
            down[static_cast<std::size_t>(k)] = history.Sum(fieldStart + (k + 1) * slot, slot);
    const auto carrier = qire::morse::EstimateCarrier(history, fieldStart, slot, down);
    ASSERT_EQ(carrier.Spin.size(), down.size());
    ASSERT_EQ(carrier.Reference.size(), down.size());

    ASSERT_EQ(carrier.Coherence.size(), down.size());
    double worstRaw = 0.0;
    std::vector<double> coherence, turned;
    for (std::size_t k = 16; k + 16 < down.size(); ++k) {
        if (down[k] == 0.0)
            continue;
        coherence.push_back(carrier.Coherence[k]);
        turned.push_back(std::abs(std::arg(down[k] * carrier.Spin[k] * std::conj(carrier.Reference[k]))));
        // The same slot against its untouched neighbours.
        std::complex<double> around{};
        for (std::size_t j = k - 16; j <= k + 16; ++j)
            around += j == k ? 0.0 : down[j];
        worstRaw = std::max(worstRaw, std::abs(std::arg(down[k] * std::conj(around))));
    }
    EXPECT_GT(worstRaw, 1.0) << "the mixer's wander should turn the raw slots apart";
    std::sort(coherence.begin(), coherence.end());
    std::sort(turned.begin(), turned.end());
    if (GetParam().excursionHz != 0.0) {
        // The slots whose neighbours straddle the start or end of the
        // excursion turned unevenly; the rest follow the turn.
        EXPECT_LT(turned[turned.size() * 19 / 20], 0.3);
        EXPECT_GT(coherence[coherence.size() / 20], 0.8);
    } else if (GetParam().wanderHz == 0.0) {
        EXPECT_LT(turned.back(), 0.15);
        EXPECT_GT(coherence.front(), 0.95);
    } else {
        EXPECT_LT(coherence[coherence.size() / 2], 0.4);
    }
}

INSTANTIATE_TEST_SUITE_P(Phase, Carrier,
                         ::testing::Values(CarrierCase{"JitterOnly", 0.0, 0.0, 0.0},
                                           // 0.2 rad a slot: beyond what slots 16 apart tell alone
                                           CarrierCase{"ResidualFrequency", 0.6, 0.0, 0.0},
                                           CarrierCase{"ToneSwingsUntracked", 0.0, 3.0, 0.0},
                                           // 0.4 rad a slot, 28 slots: the neighbours of a slot
                                           // there turn through 2.4 rad each side
                                           CarrierCase{"ToneStrays", 0.0, 0.0, 1.2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Carrier, NothingKeyedLeavesSlotsAsTheyAre)
{
    BasebandRing history;
    std::vector<std::complex<float>> baseband(4000);
    std::vector<float> pitch(baseband.size(), 650.0f);
    history.Append(baseband, pitch);
    const std::vector<std::complex<double>> down(60);
    const auto carrier = qire::morse::EstimateCarrier(history, 10.0, 27.0, down);
    ASSERT_EQ(carrier.Spin.size(), 60u);
    for (std::size_t k = 0; k < 60; ++k) {
        EXPECT_NEAR(std::abs(carrier.Spin[k]), 1.0, 1e-9);
        EXPECT_EQ(carrier.Reference[k], 0.0);
    }
}

}  // namespace
