// Folding slot energies on a spin period: a tumbling sender's turn is found
// and its nulls placed; keying without a turn (steady, slow fading, near
// the noise) finds none, so its level is left to the letters around.
#include "qire/morse/spin_fading.h"

#include "qire/morse/slot_likelihood.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace {

struct Keyed {
    std::vector<double> energy;  // over the noise
    std::vector<char> down;
};

// Random keying (dots and dashes, gaps of one or three slots), each slot's
// energy the key-down level times `gain(slot)` plus complex noise of power 1.
template <typename Gain>
Keyed Key(int slots, double level, Gain gain, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> gauss(0.0, std::sqrt(0.5));
    Keyed k;
    while (static_cast<int>(k.down.size()) < slots) {
        k.down.insert(k.down.end(), random() % 2 ? 3 : 1, 1);
        k.down.insert(k.down.end(), random() % 3 ? 1 : 3, 0);
    }
    k.down.resize(static_cast<std::size_t>(slots));
    for (int s = 0; s < slots; ++s) {
        const double a = k.down[static_cast<std::size_t>(s)] ? std::sqrt(level * gain(s)) : 0.0;
        k.energy.push_back(std::norm(std::complex<double>(a + gauss(random), gauss(random))));
    }
    return k;
}

double Spin(int slot, double period)
{
    return std::max(0.01, std::pow(std::cos(std::numbers::pi * slot / period), 2));
}

// Found on the key-down slots (as on a marker); refined on all slots, the
// keying not known, from a period known roughly (as on a frame's fields).
TEST(SpinFading, FindsTheTurnAndItsNulls)
{
    constexpr double Period = 9.17;
    for (const bool known : {true, false}) {
        const Keyed k = Key(500, 1000.0, [](int s) { return Spin(s, Period); }, 3);
        const auto spin = known ? qire::morse::FindSpinFading(k.energy, k.down, 1.0, 6.0, 37.0)
                                : qire::morse::FindSpinFading(k.energy, {}, 0.5, 0.97 * Period, 1.03 * Period,
                                                              0.0, 0.0);
        ASSERT_TRUE(spin) << known;
        EXPECT_NEAR(spin->Period, Period, 0.01 * Period) << known;
        // At a null the level is a small share of the peak's.
        const int null = static_cast<int>(std::round(Period * 10.5));
        const int peak = static_cast<int>(std::round(Period * 10.0));
        EXPECT_LT(spin->Level[static_cast<std::size_t>(null)], 0.2 * spin->Level[static_cast<std::size_t>(peak)])
            << known;
    }
}

// A null about a slot wide (20 dB at its bottom): as the turn's phase
// meets the slots it falls in one slot or across two. Eight points of the
// turn smooth it to a fraction of what it takes from a slot it falls in
// (a dash's middle there sounds like a gap); the turn at half a slot's
// resolution places it, and no more than the slots it falls in.
TEST(SpinFading, NullsNarrowerThanThePointsOfTheTurnArePlaced)
{
    constexpr double Period = 9.17;
    // Amplitude |cos| over a floor a tenth of the peak, the power averaged
    // over each slot.
    const auto gain = [](int s) {
        double sum = 0.0;
        for (int j = 0; j < 8; ++j)
            sum += std::pow(0.1 + 0.9 * std::abs(std::cos(std::numbers::pi * (s + (j + 0.5) / 8.0) / Period)), 2);
        return sum / 8.0;
    };
    const Keyed k = Key(500, 1000.0, gain, 5);
    const std::vector<double> fine = qire::morse::SpinNullLevels(k.energy, k.down, Period);
    const std::vector<double> coarse = qire::morse::SpinLevels(k.energy, k.down, Period);
    const double loudest = *std::max_element(fine.begin(), fine.end());
    const double coarseLoudest = *std::max_element(coarse.begin(), coarse.end());
    int bottoms = 0, missedByEight = 0, inNull = 0;
    for (int s = 0; s < 500; ++s) {
        const auto i = static_cast<std::size_t>(s);
        const bool placed = qire::morse::InSpinNull(fine[i], loudest);
        inNull += placed ? 1 : 0;
        if (gain(s) < 0.05) {
            ++bottoms;
            EXPECT_TRUE(placed) << "slot " << s << ": " << fine[i] << " of " << loudest;
            missedByEight += qire::morse::InSpinNull(coarse[i], coarseLoudest) ? 0 : 1;
        }
        if (gain(s) > 0.5) {
            EXPECT_FALSE(placed) << "slot " << s;
        }
    }
    ASSERT_GT(bottoms, 10);
    EXPECT_GT(missedByEight, 0) << "the case shows nothing: eight points place every bottom too";
    EXPECT_LT(inNull, 500 / 5);
}

TEST(SpinFading, NoTurnWhereThereIsNone)
{
    struct Case {
        const char* name;
        double level;
        double (*gain)(int);
    };
    const Case cases[] = {
        {"steady", 1000.0, [](int) { return 1.0; }},
        {"slow fading, 10 dB in 200 slots", 1000.0,
         [](int s) { return std::pow(10.0, -std::abs(std::sin(std::numbers::pi * s / 400.0))); }},
        {"steady near the noise", 3.0, [](int) { return 1.0; }},
        {"a turn in the noise", 3.0, [](int s) { return Spin(s, 9.17); }},
    };
    for (const Case& c : cases)
        for (unsigned seed = 1; seed <= 5; ++seed) {
            const Keyed k = Key(186, c.level, c.gain, seed);
            EXPECT_FALSE(qire::morse::FindSpinFading(k.energy, k.down, 1.0, 6.0, 37.0)) << c.name << " " << seed;
        }
}

// A quiet slot in a null: where a tenth of the turn's level there is still
// far over the noise (a strong sender), the key was up; near the noise it
// may have been down in a null deeper than the turn shows, and costs a
// key-down reading little. A loud slot is key-down in either.
TEST(SpinFading, QuietSlotsInNullsOfStrongSendersAreKeyUp)
{
    using qire::morse::KeyDownLlr;
    using qire::morse::NullTolerantLlr;
    auto tolerant = [](double u, double level) { return NullTolerantLlr(KeyDownLlr(u, level), u, level); };
    EXPECT_LT(tolerant(1.0, 300.0), -4.0);
    EXPECT_GT(tolerant(1.0, 300.0), KeyDownLlr(1.0, 300.0) + 100.0);  // still some tolerance
    EXPECT_GT(tolerant(1.0, 5.0), -2.5);
    EXPECT_GT(tolerant(300.0, 300.0), 50.0);
    EXPECT_GT(tolerant(30.0, 5.0), 5.0);
}

// A slow turn (a null every 37 slots, 30 dB deep, its power |cos|^3)
// folded on a period 0.2 % off, as a refined period may be: over two
// dozen turns its steep edges smear, and one level per point (the mean of
// its slots) lies far over what many key-down slots there hold. The levels
// a slot may hold reach down to its own; where the level holds, they
// spread by little more than the level's own uncertainty, not by the noise.
TEST(SpinFading, LevelsOnANullsEdgesReachDownToWhatTheSlotsHold)
{
    constexpr double Period = 36.7;
    const auto gain = [](int s) {
        return std::max(0.001, std::pow(std::abs(std::cos(std::numbers::pi * (s + 0.5) / Period)), 3));
    };
    const Keyed k = Key(900, 130.0, gain, 5);
    const auto spread = qire::morse::SpinLevelSpread(k.energy, k.down, 1.002 * Period);
    const auto fine = qire::morse::SpinNullLevels(k.energy, k.down, 1.002 * Period);
    int edges = 0, fineOver = 0, spreadOver = 0;
    for (std::size_t i = 0; i < k.down.size(); ++i) {
        const double own = 130.0 * gain(static_cast<int>(i));
        if (!k.down[i] || own < 0.03 * 130.0 || own > 0.3 * 130.0)
            continue;
        ++edges;
        fineOver += fine[i] > 1.5 * own ? 1 : 0;
        spreadOver += spread[i][0] > 1.5 * own ? 1 : 0;
    }
    ASSERT_GT(edges, 50);
    EXPECT_GE(fineOver, 5) << "the case shows nothing: one level per point holds the edges";
    EXPECT_LE(spreadOver, edges / 50);

    // A steady level of 10 over the noise: a key-down slot's energy spreads
    // by half of it (quantiles 0.3 to 1.9 of it), the levels far less.
    constexpr double Level = 10.0;
    const Keyed steady = Key(900, Level, [](int) { return 1.0; }, 6);
    for (const auto& levels : qire::morse::SpinLevelSpread(steady.energy, steady.down, Period))
        for (const double l : levels) {
            EXPECT_GT(l, 0.5 * Level);
            EXPECT_LT(l, 1.7 * Level);
        }
}

}  // namespace
