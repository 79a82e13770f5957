// Folding slot energies on a spin period: the period search and the level
// at each point of the turn.
#include "qire/morse/spin_fading.h"

#include "qire/morse/slot_likelihood.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qire::morse {

namespace {

constexpr int Bins = 8;               // points of the turn
constexpr double PeriodStep = 0.001;  // relative: a phase error under 1/16 turn over 60 turns
constexpr double MinTurns = 4.0;      // turns the slots must hold
constexpr double LeastDepth = 4.0;    // the loudest point of the turn over the quietest (6 dB)
constexpr double LeastLevel = 0.5;
constexpr int NullSlack = 2;          // slots a null may lie off the turn found
constexpr double NullChance = 0.1;    // a key-down slot deeper in a null than the turn found ...
constexpr double NullShare = 0.1;     // ... where the turn's level is under this share of its loudest
// A share of the slots deeper in a null that may hold any level: the
// chance a one-slot pair (B and 5, F and 5, C and 6) keeps when the slot
// between them lies in a null, so a digit there is at most 1 - 0.1 x this
// sure. At 0.1 (before the nulls were placed at half a slot) such digits
// stayed at 0.99 and left most spun frames partial. From 0.1 down to 0,
// keyer.py's turns (0.5 to 3 Hz, 20 to 40 dB nulls; 1,660 frames in four
// sets) gave no wrong frame, the test keyer's slow ones (0.5 and 1 Hz, 20
// and 30 dB; 230 frames) the same few; at 0.01 a sixth more came whole.
constexpr double AnyDepth = 0.01;
// Points of the fine turn either side pooled for a slot's levels: a slot
// either way, as far as a null may lie off the turn found. Half as far
// (a half-slot) left a wrong "ok" frame on the test keyer's slow nulls.
constexpr int SpreadPoints = 2;

using BinLevels = std::array<double, Bins>;

// Each slot's level between the levels of the points of the turn around
// its middle.
std::vector<double> Spread(std::span<const double> levels, double period, std::size_t slots)
{
    const auto points = static_cast<int>(levels.size());
    std::vector<double> out(slots);
    for (std::size_t k = 0; k < slots; ++k) {
        const double x = std::fmod((static_cast<double>(k) + 0.5) / period, 1.0) * points - 0.5;
        const double below = std::floor(x);
        const double w = x - below;
        const int b0 = (static_cast<int>(below) + points) % points;
        const int b1 = (b0 + 1) % points;
        out[k] = (1.0 - w) * levels[static_cast<std::size_t>(b0)] + w * levels[static_cast<std::size_t>(b1)];
    }
    return out;
}

// The point of a turn of `points` points that slot k's middle falls on.
int PointOf(std::size_t k, double period, int points)
{
    return std::min(points - 1, static_cast<int>(std::fmod((static_cast<double>(k) + 0.5) / period, 1.0) * points));
}

int BinOf(std::size_t k, double period)
{
    return PointOf(k, period, Bins);
}

}  // namespace

std::optional<SpinFading> FindSpinFading(std::span<const double> energy, std::span<const char> keyDown, double duty,
                                         double minSlots, double maxSlots, double leastChi2, double leastShare)
{
    auto folded = [&](std::size_t k) { return keyDown.empty() || (k < keyDown.size() && keyDown[k] == 1); };
    double n = 0.0, mean = 0.0, square = 0.0;
    for (std::size_t k = 0; k < energy.size(); ++k)
        if (folded(k)) {
            n += 1.0;
            mean += energy[k];
            square += energy[k] * energy[k];
        }
    maxSlots = std::min(maxSlots, static_cast<double>(energy.size()) / MinTurns);
    minSlots = std::max(minSlots, 2.0);
    if (maxSlots < minSlots || duty <= 0.0 || n < 2.0 * Bins)
        return std::nullopt;
    mean /= n;
    const double variance = square / n - mean * mean;
    if (!(variance > 0.0))
        return std::nullopt;
    double bestChi2 = -1.0, bestPeriod = 0.0;
    BinLevels bestMeans{};
    for (double period = minSlots; period <= maxSlots; period *= 1.0 + PeriodStep) {
        BinLevels sum{};
        std::array<int, Bins> count{};
        const double step = Bins / period;
        double phase = 0.5 * step;
        for (std::size_t k = 0; k < energy.size(); ++k) {
            if (folded(k)) {
                const auto b = static_cast<std::size_t>(std::min(Bins - 1, static_cast<int>(phase)));
                sum[b] += energy[k];
                ++count[b];
            }
            phase += step;
            if (phase >= Bins)
                phase -= Bins;
        }
        double chi2 = 0.0;
        for (std::size_t b = 0; b < Bins; ++b)
            if (count[b] > 0) {
                sum[b] /= count[b];
                chi2 += count[b] * (sum[b] - mean) * (sum[b] - mean);
            } else {
                sum[b] = mean;
            }
        chi2 /= variance;
        if (chi2 > bestChi2) {
            bestChi2 = chi2;
            bestPeriod = period;
            bestMeans = sum;
        }
    }
    // The chi-square over the folded slots' count is the share of their
    // spread the turn explains.
    if (bestChi2 < leastChi2 || bestChi2 < leastShare * n)
        return std::nullopt;
    // A bin's mean energy is the noise and its key-down share of the level.
    const double share = keyDown.empty() ? duty : 1.0;
    BinLevels levels{};
    for (std::size_t b = 0; b < Bins; ++b)
        levels[b] = std::max(LeastLevel, (bestMeans[b] - 1.0) / share);
    const auto [low, high] = std::minmax_element(levels.begin(), levels.end());
    if (*high < LeastDepth * *low)
        return std::nullopt;
    return SpinFading{bestPeriod, Spread(levels, bestPeriod, energy.size())};
}

std::vector<double> SpinLevels(std::span<const double> energy, std::span<const char> keyDown, double period)
{
    BinLevels sum{};
    std::array<int, Bins> count{};
    for (std::size_t k = 0; k < energy.size() && k < keyDown.size(); ++k)
        if (keyDown[k] == 1) {
            const auto b = static_cast<std::size_t>(BinOf(k, period));
            sum[b] += energy[k] - 1.0;
            ++count[b];
        }
    BinLevels levels{};
    for (int b = 0; b < Bins; ++b) {
        levels[static_cast<std::size_t>(b)] = LeastLevel;
        // The nearest point of the turn with a key-down slot.
        for (int d = 0; d <= Bins / 2; ++d) {
            const auto after = static_cast<std::size_t>((b + d) % Bins);
            const auto before = static_cast<std::size_t>((b - d + Bins) % Bins);
            const std::size_t near = count[after] > 0 ? after : before;
            if (count[near] > 0) {
                levels[static_cast<std::size_t>(b)] = std::max(LeastLevel, sum[near] / count[near]);
                break;
            }
        }
    }
    return Spread(levels, period, energy.size());
}

std::vector<double> SpinNullLevels(std::span<const double> energy, std::span<const char> keyDown, double period)
{
    const int points = std::max(Bins, static_cast<int>(std::lround(period / NullPointSlots)));
    std::vector<double> sum(static_cast<std::size_t>(points), 0.0);
    std::vector<int> count(static_cast<std::size_t>(points), 0);
    for (std::size_t k = 0; k < energy.size() && k < keyDown.size(); ++k)
        if (keyDown[k] == 1) {
            const auto p = static_cast<std::size_t>(PointOf(k, period, points));
            sum[p] += energy[k] - 1.0;
            ++count[p];
        }
    std::vector<double> levels(static_cast<std::size_t>(points), LeastLevel);
    for (int p = 0; p < points; ++p) {
        double v = 0.0, n = 0.0;
        for (int d = -1; d <= 1; ++d) {
            const auto q = static_cast<std::size_t>((p + d + points) % points);
            const double w = d == 0 ? 2.0 : 1.0;
            v += w * sum[q];
            n += w * count[q];
        }
        if (n > 0.0)
            levels[static_cast<std::size_t>(p)] = std::max(LeastLevel, v / n);
    }
    return Spread(levels, period, energy.size());
}

std::vector<LevelSpread> SpinLevelSpread(std::span<const double> energy, std::span<const char> keyDown, double period)
{
    const int points = std::max(Bins, static_cast<int>(std::lround(period / NullPointSlots)));
    std::vector<std::vector<double>> folded(static_cast<std::size_t>(points));
    for (std::size_t k = 0; k < energy.size() && k < keyDown.size(); ++k)
        if (keyDown[k] == 1)
            folded[static_cast<std::size_t>(PointOf(k, period, points))].push_back(energy[k]);
    std::vector<LevelSpread> spread(static_cast<std::size_t>(points));
    std::vector<double> near;
    for (int p = 0; p < points; ++p) {
        near.clear();
        for (int d = -SpreadPoints; d <= SpreadPoints; ++d) {
            const auto& slots = folded[static_cast<std::size_t>((p + d + points) % points)];
            near.insert(near.end(), slots.begin(), slots.end());
        }
        LevelSpread& levels = spread[static_cast<std::size_t>(p)];
        if (near.empty()) {
            levels.fill(LeastLevel);  // no key-down slot near: a null
            continue;
        }
        const double n = static_cast<double>(near.size());
        double mean = 0.0, square = 0.0;
        for (const double e : near) {
            mean += e;
            square += e * e;
        }
        mean /= n;
        const double variance = square / n - mean * mean;
        if (near.size() < 2 * SpreadLevels || !(variance > 0.0)) {
            levels.fill(0.0);  // too few to show a spread
            continue;
        }
        // A key-down slot's energy over noise at level L has mean L + 1 and
        // variance 2L + 1: what is spread beyond that is the level's.
        const double shrink = std::sqrt(std::max(0.0, variance - (2.0 * mean - 1.0)) / variance);
        std::sort(near.begin(), near.end());
        for (int i = 0; i < SpreadLevels; ++i) {
            const double q = near[static_cast<std::size_t>((i + 0.5) * n / SpreadLevels)];
            levels[static_cast<std::size_t>(i)] = std::max(LeastLevel, mean - 1.0 + (q - mean) * shrink);
        }
    }
    std::vector<LevelSpread> out(energy.size());
    for (std::size_t k = 0; k < energy.size(); ++k)
        out[k] = spread[static_cast<std::size_t>(PointOf(k, period, points))];
    return out;
}

std::vector<double> HeldToNulls(std::span<const double> level)
{
    const auto n = static_cast<int>(level.size());
    std::vector<double> out(level.begin(), level.end());
    for (int k = 0; k < n; ++k)
        for (int j = std::max(0, k - NullSlack); j <= std::min(n - 1, k + NullSlack); ++j)
            out[static_cast<std::size_t>(k)] =
                std::min(out[static_cast<std::size_t>(k)], level[static_cast<std::size_t>(j)]);
    return out;
}

bool InSpinNull(double level, double loudest)
{
    return level < NullShare * loudest;
}

double NullTolerantLlr(double keyDownLlr, double u, double level)
{
    const double shallow = std::log1p(-NullChance) + keyDownLlr;
    const double deeper = std::log(NullChance * (1.0 - AnyDepth)) + KeyDownLlr(u, NullFloorShare * level);
    return LogAddExp(LogAddExp(shallow, deeper), std::log(NullChance * AnyDepth));
}

}  // namespace qire::morse
