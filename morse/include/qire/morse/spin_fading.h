// The key-down level of a tumbling sender. A spinning satellite's antenna
// pattern fades its signal in nulls several times a second, the same way
// every turn: too fast for a level taken over a few letters, which would
// read the dots in a null as key-up and the peaks as noise bursts. Folded
// on the turn's period, many turns show the level at each point of it.
// Fading that does not repeat (slow QSB) shows no period and is left to
// the level taken over a few letters.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace qire::morse {

// Spin nulls from 0.5 to 3 times a second: a turn's period in seconds.
inline constexpr double ShortestTurn = 0.33;
inline constexpr double LongestTurn = 2.0;

struct SpinFading {
    double Period = 0.0;        // in slots
    std::vector<double> Level;  // key-down energy over noise of each slot, as the turn has it
};

// `energy`: slot energies over the noise; `keyDown` (empty, or 1 for each
// slot known key-down) says which to fold: with it only those, without it
// all, `duty` being the share of key-down slots. Looks for a period of
// `minSlots` to `maxSlots` slots over which the folded slots' mean energy
// changes far more than keying and noise would make it, with nulls 6 dB
// deep or more. The eight points of the turn's means against their spread
// by chance are a chi-square of 7 degrees of freedom: 7 on average, over 40
// about once in a million; and the turn must explain `leastShare` of the
// folded energies' spread, which noise near the signal's level does not
// let it. A period known already is refined with both at 0.
inline constexpr double LeastSpinChi2 = 40.0;
inline constexpr double LeastSpinShare = 0.5;
std::optional<SpinFading> FindSpinFading(std::span<const double> energy, std::span<const char> keyDown, double duty,
                                         double minSlots, double maxSlots, double leastChi2 = LeastSpinChi2,
                                         double leastShare = LeastSpinShare);

// The turn is known only so well (its period, its shape from a few
// hundred slots), and a null's edge is steep: each slot takes the lowest
// level within two slots, so that a sign near a null is unsure rather
// than read as what the null left of it.
std::vector<double> HeldToNulls(std::span<const double> level);

// Whether a slot of level `level` lies in a null of a turn whose loudest
// level is `loudest` (under a tenth of it).
bool InSpinNull(double level, double loudest);

// A key-down slot deeper in a null than the turn shows still holds this
// share of the turn's level there (10 dB under it), but for a few.
inline constexpr double NullFloorShare = 0.1;

// A key-down log-likelihood ratio for a slot in a null, from the one at
// the model's level (`keyDownLlr`), the slot's energy over noise `u` and
// that level: the model's level is not a measurement there, and a key-down
// slot may lie deeper in the null than it says (one in ten). Most of those
// still hold a tenth of the level: where that is far over the noise (a
// strong sender), a quiet slot in a null is still key-up. The rest may
// sound as if the key were up: no quiet slot alone there makes a dash two
// dots.
double NullTolerantLlr(double keyDownLlr, double u, double level);

// The level on a known period from the slots known to be key-down (1 in
// `keyDown`): their mean energy at each point of the turn. Points of the
// turn without one take the level of the nearest point that has one.
std::vector<double> SpinLevels(std::span<const double> energy, std::span<const char> keyDown, double period);

// The same at half a slot's resolution, for where the turn's nulls lie: a
// null about a slot wide falls in one slot or across two, as the turn's
// phase meets the slots, and eight points of the turn smooth it to a
// fraction of what it takes from a slot it falls in (a dash's middle then
// sounds like a gap). Each point is its slots' mean with its neighbours'
// (weights 1, 2, 1); a point without key-down slots near is taken as a null.
inline constexpr double NullPointSlots = 0.5;
std::vector<double> SpinNullLevels(std::span<const double> energy, std::span<const char> keyDown, double period);

// The key-down levels a slot may hold at its point of the turn, as the
// key-down slots there show them. On a null's steep edge one level is no
// model: the slots folded on a point of it meet the null at slightly
// different phases (the period is known only so well, a slot spans part of
// the edge), and their mean, taken mostly from the loud side, would call a
// quiet key-down slot there key-up. The slots on the points (half a slot)
// within a slot either way give SpreadLevels quantiles of their energies,
// drawn toward their mean by what noise alone spreads them; a slot is
// scored against each, equally likely. Where those points hold no slot,
// all are the least level (a null); where fewer than twice SpreadLevels,
// all are 0: no spread shown.
inline constexpr int SpreadLevels = 4;
using LevelSpread = std::array<double, SpreadLevels>;
std::vector<LevelSpread> SpinLevelSpread(std::span<const double> energy, std::span<const char> keyDown, double period);

}  // namespace qire::morse
