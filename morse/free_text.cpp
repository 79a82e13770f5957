// Whole-alphabet Viterbi over (slot, timing offset) for the text between frames.
#include "qire/morse/free_text.h"

#include "qire/morse/gap_placement.h"
#include "qire/morse/morse_alphabet.h"
#include "qire/morse/sign_shape.h"
#include "qire/morse/slip_line.h"
#include "qire/morse/slot_likelihood.h"
#include "qire/morse/spin_fading.h"
#include "qire/morse/tone_front_end.h"
#include "qire/morse/unexplained_slot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace qire::morse {

namespace {

// Timing offsets, eighths of a dot: half a dot each way, so that a sign
// midway between slots fits (after stretched gaps, or dashes of other than
// whole dots), and a reading that slips past half a dot moves on to the
// neighbouring slot.
constexpr int MaxOffset = 4;
constexpr double OffsetStep = 1.0 / 8.0;
constexpr double SlipStay = -0.105;
constexpr double SlipMove = -3.0;
constexpr double SignPrior = -4.0;           // a sign rather than silence costs this
constexpr double NegInf = -std::numeric_limits<double>::infinity();
constexpr int LevelHalfWindow = 20;          // slots each side for the local key-down level
constexpr double KeyDownShare = 0.35;        // the upper share of those slots taken as key-down
constexpr double FadeDepth = 0.1;            // the level may fall 10 dB below the one measured ...
constexpr double MaxRise = 4.0;              // ... and rise 6 dB above it
constexpr double KeyedLevel = 3.0;           // below this, the slots nearby are taken as idle
constexpr double SpinSearch = 0.03;          // the frame's spin period is this close (relative)
constexpr double NullConfidence = 0.5;       // the most a sign in a spin's null is trusted
constexpr std::size_t RefitSigns = 8;        // signs read before the clock is fitted to them
constexpr double RefitEighths = 3.0;         // ... and the slips across them that make it worth it
constexpr double RefitMost = 0.03;           // the most the dot length is corrected

struct Sign {
    char Letter;
    int Length;       // slots from first key-down to last (a long dash's last in part)
    int Reach;        // slots its runs may touch from any timing offset
    SignShape Shape;  // its elements and the key-down slots scored
};

std::vector<Sign> Signs(double dashDots)
{
    std::vector<Sign> out;
    for (const MorseSign& m : Alphabet()) {
        SignShape shape = ShapeOf(m.Code, dashDots);
        out.push_back(Sign{m.Letter, SlotsSpanned(shape), ReachOf(shape), std::move(shape)});
    }
    return out;
}

// The key-down level around each slot follows fading (QSB): the mean of
// the upper part of the slot energies nearby, where keying puts the
// key-down slots, within FadeDepth below and MaxRise above the level the
// caller measured (on the frame or its marker). Where that part is no
// louder than noise, the slots nearby are idle and keep the caller's
// level: judged against a level of their own, noise would spell letters.
std::vector<double> LocalLevel(std::span<const double> energy, double signal, int slots)
{
    const int seen = static_cast<int>(energy.size());
    std::vector<double> level(static_cast<std::size_t>(std::max(slots, seen)), signal);
    std::vector<double> nearby;
    for (int k = 0; k < seen; ++k) {
        nearby.assign(energy.begin() + std::max(0, k - LevelHalfWindow),
                      energy.begin() + std::min(seen, k + LevelHalfWindow + 1));
        const auto upper = nearby.begin() + static_cast<std::ptrdiff_t>(nearby.size() * (1.0 - KeyDownShare));
        std::nth_element(nearby.begin(), upper, nearby.end());
        double sum = 0.0;
        for (auto it = upper; it != nearby.end(); ++it)
            sum += *it;
        const double mean = sum / static_cast<double>(nearby.end() - upper);
        if (mean - 1.0 >= KeyedLevel)
            level[static_cast<std::size_t>(k)] = std::clamp(mean - 1.0, signal * FadeDepth, signal * MaxRise);
    }
    if (seen > 0)
        std::fill(level.begin() + seen, level.end(), level[static_cast<std::size_t>(seen - 1)]);
    return level;
}

FreeText ReadFreeText(const BasebandRing& history, double start, double slot, double noise, double signal, int slots,
                      int unseen, double gapStretch, std::optional<double> turn, double dashDots, bool clockFitted)
{
    const double spinPeriod = turn.value_or(0.0);
    // Letter and word gaps in eighths of a dot: a stretched one need not
    // be a whole number of dots, and the sign after it then lies between
    // slots (its timing offset takes the rest).
    const int letterGap = static_cast<int>(std::lround(24.0 * gapStretch));
    const int wordGap = static_cast<int>(std::lround(56.0 * gapStretch));
    const auto signs = Signs(dashDots);
    const int offsets = 2 * MaxOffset + 1;
    FreeText result{{}, spinPeriod};
    std::vector<TextSign>& text = result.Signs;
    const int seen = std::min(slots, LongestText);
    const int K = seen + std::max(unseen, 0);
    if (seen < 4 || noise <= 0.0 || signal <= 0.0)
        return result;
    const std::size_t width = static_cast<std::size_t>(K + 1);
    auto at = [&](int o, int k) { return static_cast<std::size_t>(o + MaxOffset) * width + static_cast<std::size_t>(k); };
    std::vector<double> u(static_cast<std::size_t>(offsets) * width, 0.0);
    for (int o = -MaxOffset; o <= MaxOffset; ++o)
        for (int k = 0; k < seen; ++k)
            u[at(o, k)] = history.Energy(start + (k + 1 + o * OffsetStep) * slot, slot) / noise;
    const std::span<const double> energy = std::span(u).subspan(at(0, 0), static_cast<std::size_t>(seen));
    std::vector<double> level = LocalLevel(energy, signal, K);
    // After a frame whose level followed a spin (or in keying that showed
    // a turn of its own), the text's follows the same turn (its period
    // refined on the text); where the text is too short to show the turn,
    // every slot may lie in a null.
    std::vector<char> inNull(static_cast<std::size_t>(K), 0);
    if (spinPeriod > 0.0) {
        const auto spin = FindSpinFading(energy, {}, KeyDownShare, spinPeriod * (1.0 - SpinSearch),
                                         spinPeriod * (1.0 + SpinSearch), 0.0, 0.0);
        if (spin) {
            const std::vector<double> held = HeldToNulls(spin->Level);
            const double loudest = *std::max_element(spin->Level.begin(), spin->Level.end());
            for (int k = 0; k < seen; ++k) {
                const auto i = static_cast<std::size_t>(k);
                level[i] = std::max(held[i], 0.5);
                inNull[i] = InSpinNull(held[i], loudest) ? 1 : 0;
            }
        } else {
            std::fill(inNull.begin(), inNull.end(), 1);
        }
    }
    std::vector<double> sums(static_cast<std::size_t>(offsets) * width, 0.0);
    for (int o = -MaxOffset; o <= MaxOffset; ++o)
        for (int k = 0; k < K; ++k) {
            const auto i = static_cast<std::size_t>(k);
            double llr = k < seen ? KeyDownLlr(u[at(o, k)], level[i]) : 0.0;
            if (k < seen && inNull[i])
                llr = NullTolerantLlr(llr, u[at(o, k)], level[i]);
            sums[at(o, k + 1)] = sums[at(o, k)] + llr;
        }
    auto score = [&](const Sign& s, int k, int o) {
        double v = SignPrior;
        for (const KeyedSpan& run : s.Shape.Runs) {
            const SlotAndOffset r = RunAt(k, o, run.Start, MaxOffset);
            v += sums[at(r.Offset, r.Slot + run.Length)] - sums[at(r.Offset, r.Slot)];
        }
        return v;
    };

    // States at slot k, timing offset o, and whether the key-up before is a
    // letter gap (a sign must follow: machine keying has exact gaps) or a
    // word gap or more (idle slots may follow). From a state: an idle slot
    // (after a word gap only), or a sign with a letter or word gap after it.
    const std::size_t layer = static_cast<std::size_t>(offsets) * width;
    auto cell = [&](int o, int k, int type) { return static_cast<std::size_t>(type) * layer + at(o, k); };
    std::vector<double> forward(2 * layer, NegInf), backward(2 * layer, NegInf);
    for (int o = -MaxOffset; o <= MaxOffset; ++o)
        forward[cell(o, 0, 1)] = -0.3 * o * o;
    // visit(next k, next o, next type, score, sign or nullptr, gap)
    auto each = [&](int k, int o, int type, auto&& visit) {
        if (type == 1 && k + 1 <= K)
            visit(k + 1, o, 1, 0.0, static_cast<const Sign*>(nullptr), 0);
        for (const Sign& s : signs) {
            if (k + s.Reach > K)
                continue;
            const double v = score(s, k, o);
            for (const int gap : {letterGap, wordGap}) {
                const auto [after, base] = AfterGap(k, o, s.Shape.Eighths + gap);
                for (int d = -1; d <= 1; ++d) {
                    // A slip past half a dot: the same place, seen from the
                    // neighbouring slot (past the end: the end, still after
                    // this sign).
                    const int wrap = base + d > MaxOffset ? 1 : base + d < -MaxOffset ? -1 : 0;
                    visit(std::min(K, after + wrap), base + d - 8 * wrap, gap == wordGap ? 1 : 0,
                          v + (d == 0 ? SlipStay : SlipMove), &s, gap);
                }
            }
        }
    };
    for (int k = 0; k < K; ++k)
        for (int type = 0; type < 2; ++type)
            for (int o = -MaxOffset; o <= MaxOffset; ++o) {
                const double a = forward[cell(o, k, type)];
                if (a == NegInf)
                    continue;
                each(k, o, type, [&](int k2, int o2, int t2, double v, const Sign*, int) {
                    double& dst = forward[cell(o2, k2, t2)];
                    dst = std::max(dst, a + v);
                });
            }
    for (int o = -MaxOffset; o <= MaxOffset; ++o)
        backward[cell(o, K, 0)] = backward[cell(o, K, 1)] = 0.0;
    for (int k = K - 1; k >= 0; --k)
        for (int type = 0; type < 2; ++type)
            for (int o = -MaxOffset; o <= MaxOffset; ++o) {
                double b = NegInf;
                each(k, o, type, [&](int k2, int o2, int t2, double v, const Sign*, int) {
                    b = std::max(b, v + backward[cell(o2, k2, t2)]);
                });
                backward[cell(o, k, type)] = b;
            }

    // Follow the best path; each sign's confidence weighs the best path
    // against the best with anything else (another sign, or idle) there.
    int k = 0, o = 0, type = 1;
    double top = NegInf;
    for (int o0 = -MaxOffset; o0 <= MaxOffset; ++o0)
        if (forward[cell(o0, 0, 1)] + backward[cell(o0, 0, 1)] > top) {
            top = forward[cell(o0, 0, 1)] + backward[cell(o0, 0, 1)];
            o = o0;
        }
    std::vector<std::pair<const Sign*, double>> options;
    std::vector<char> keyDown(static_cast<std::size_t>(seen), 0);  // the slots the reading keys down
    // Each sign's start against where the clock would have put it: the
    // slips taken so far, in eighths of a dot.
    double onClock = 8.0 * k + o;
    std::vector<std::pair<double, double>> slipped;  // (slot, eighths)
    while (k < K) {
        double best = NegInf;
        int bestK = K, bestO = o, bestType = 1, bestGap = 0;
        const Sign* bestSign = nullptr;
        options.clear();
        each(k, o, type, [&](int k2, int o2, int t2, double v, const Sign* s, int gap) {
            const double total = v + backward[cell(o2, k2, t2)];
            options.emplace_back(s, total);
            if (total > best) {
                best = total;
                bestK = k2;
                bestO = o2;
                bestType = t2;
                bestSign = s;
                bestGap = gap;
            }
        });
        if (best == NegInf)
            break;
        if (bestSign && k < seen)
            slipped.emplace_back(k, 8.0 * k + o - onClock);
        onClock += bestSign ? bestSign->Shape.Eighths + bestGap : 8.0;
        if (bestSign) {
            double others = 0.0;
            for (const auto& [s, total] : options)
                if ((s == nullptr || s->Letter != bestSign->Letter) && total > best - 40.0)
                    others += std::exp(total - best);
            TextSign sign;
            sign.Letter = bestSign->Letter;
            sign.Confidence = 1.0 / (1.0 + others);
            // Its slots and the gap after it as read: one it does not
            // explain (a clock that is off, another signal) makes it unsure.
            const int span = std::min((bestSign->Shape.Eighths + bestGap) / 8, seen - k);
            for (int j = 0; j < span; ++j) {
                const auto i = static_cast<std::size_t>(k + j);
                if (Unexplained(u[at(o, k + j)], KeyedEighths(bestSign->Shape, 8 * j, 8 * j + 8), level[i],
                                inNull[i] ? NullFloorShare * level[i] : level[i])) {
                    sign.Confidence *= MisfitConfidence;
                    break;
                }
            }
            // A sign in a spin's null may have lost elements there (or
            // their gaps): whatever it scored, it is unsure.
            for (int j = std::max(0, k); j < std::min(seen, k + bestSign->Length); ++j)
                if (inNull[static_cast<std::size_t>(j)])
                    sign.Confidence = std::min(sign.Confidence, NullConfidence);
            sign.Start = start + (k + o * OffsetStep) * slot;
            sign.End = sign.Start + bestSign->Shape.Eighths * OffsetStep * slot;
            if (!text.empty() && text.back().Letter != 0 && sign.Start - text.back().End > 5.0 * gapStretch * slot)
                text.push_back(TextSign{0, 1.0, text.back().End, sign.Start});
            text.push_back(sign);
            for (int j = 0; j < bestSign->Length && k + j < seen; ++j)
                if (KeyedEighths(bestSign->Shape, 8 * j, 8 * j + 8) == 8)
                    keyDown[static_cast<std::size_t>(k + j)] = 1;
        }
        k = bestK;
        o = bestO;
        type = bestType;
    }
    while (!text.empty() && text.back().Letter == 0)
        text.pop_back();
    // A clock a little off (its dot measured on a few seconds of keying)
    // drifts from the keying by an eighth of a dot every few signs, and the
    // reading follows it slip by slip; where a dot falls between slots it
    // may rather be left out. A line through the slips corrects start and
    // dot length, and the text is read again on it.
    if (!clockFitted && slipped.size() >= RefitSigns) {
        const SlipLine line = FitSlipLine(slipped);
        if (std::abs(line.Slope) * (slipped.back().first - slipped.front().first) >= RefitEighths) {
            const double stretch = 1.0 + std::clamp(line.Slope * OffsetStep, -RefitMost, RefitMost);
            const double shift = line.AtStart(line.Slope) * OffsetStep * slot;
            return ReadFreeText(history, start + shift, slot * stretch, noise, signal, slots, unseen, gapStretch,
                                turn, dashDots, true);
        }
    }
    // Keying whose level follows a turn that no frame told of (a tumbling
    // sender's words before its first frame): read on a level taken over a
    // few letters, its nulls cut signs into nonsense. The slots this
    // reading keys down, folded, show the turn as the marker's do; the
    // text is then read again on it.
    if (!turn) {
        const double slotSeconds = slot / ToneFrontEnd::BasebandRate;
        if (const auto spin = FindSpinFading(energy, keyDown, 1.0, ShortestTurn / slotSeconds, LongestTurn / slotSeconds))
            return ReadFreeText(history, start, slot, noise, signal, slots, unseen, gapStretch, spin->Period,
                                dashDots, clockFitted);
    }
    return result;
}

}  // namespace

FreeText DecodeFreeText(const BasebandRing& history, double start, double slot, double noise, double signal,
                        int slots, int unseen, double gapStretch, std::optional<double> turn, double dashDots)
{
    return ReadFreeText(history, start, slot, noise, signal, slots, unseen, gapStretch, turn, dashDots, false);
}

}  // namespace qire::morse
