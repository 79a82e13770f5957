// Forward and backward Viterbi passes over (digit, slot, timing offset).
#include "qire/morse/frame_trellis.h"

#include "qire/morse/carrier_reference.h"
#include "qire/morse/gap_placement.h"
#include "qire/morse/morse_alphabet.h"
#include "qire/morse/sign_shape.h"
#include "qire/morse/slip_line.h"
#include "qire/morse/slot_likelihood.h"
#include "qire/morse/spin_fading.h"
#include "qire/morse/unexplained_slot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace qire::morse {

namespace {

constexpr int MaxOffset = 6;                 // in eighths of a dot
constexpr int Offsets = 2 * MaxOffset + 1;
constexpr double OffsetStep = 1.0 / 8.0;
constexpr double SlipStay = -0.105;          // log 0.9
constexpr double SlipMove = -3.0;            // log 0.05
// Stretched gaps are where a sender's timing wanders most (and where the
// marker's fitted stretch is a little off): there a sign's timing slips
// more easily.
constexpr double StretchedSlipStay = -0.69;  // log 0.5
constexpr double StretchedSlipMove = -1.39;  // log 0.25
constexpr int LevelHalfWindow = 20;          // slots around each slot for the signal level
constexpr double FieldDuty = 0.42;           // share of key-down slots in the fields
constexpr double MaxLevelRise = 12.0;        // the level may rise this much above the marker's (fading)
// A null (a deep fade, a spin null) is shorter than the level's window: the
// level is also held under what the slots within NullHalfWindow around hold.
// Thirteen slots of keying hold at least a quarter of key-down slots (a word
// gap is seven), so keying that fits the model is never held back; in a null
// the level drops to its floor, and the signs there become unsure instead
// of read as the short sign that the null left of them.
constexpr int NullHalfWindow = 6;
constexpr double NullShare = 0.25;
constexpr double SpinSearch = 0.03;          // the marker's spin period is this close (relative)
constexpr double SpinRefine = 0.005;         // ... and the first reading's, this close
// An elastic reading (keying whose elements wander: a hand, a bug, a
// keyer's jitter): each element of a digit may start up to DriftMost
// eighths of a dot from its place, moving at most DriftStep from one
// element to the next, and the digit's end drifts on with the last. A move
// costs as a slip does, more for two eighths.
constexpr int DriftMost = 5;
constexpr int Drifts = 2 * DriftMost + 1;
constexpr int DriftStep = 2;
constexpr std::array<double, DriftStep + 1> DriftCost{0.0, -0.5, -1.5};
constexpr double UnknownPrior = -12.0;       // log-odds of a sign that fits no hexadecimal digit
constexpr double NegInf = -std::numeric_limits<double>::infinity();
constexpr int LongestUnknown = 19;            // slots of the longest unknown sign
constexpr double PhaseHeld = 0.999;          // chance that a slot's carrier phase is its neighbours'
// Below the first, the neighbours' phases disagree too much for a reference
// (the tone wandered from the pitch tracked); above the second it is trusted
// at PhaseHeld; in between, less and less.
constexpr double LeastCoherence = 0.4;
constexpr double FullCoherence = 0.7;
constexpr double MaxSlotSnr = 1000.0;         // no slot is trusted beyond 30 dB (energy over noise)

struct Sign {
    char Letter;
    int Length;        // slots from first key-down to last (a long dash's last in part)
    int Eighths;       // the same in eighths of a dot: where the gap after it starts
    int Reach;         // slots its runs may touch from any timing offset
    SignShape Shape;   // its elements and the key-down slots scored
    bool Unknown = false;  // any keying a sign of this length can have
};

// The sixteen hexadecimal digits, then "unknown" signs of a few lengths:
// where the keying fits no digit (the signal faded out, the clock slipped)
// an unknown sign explains it better than any digit, and the digits there
// lose their confidence instead of being read as the shortest one.
constexpr std::size_t HexCount = 16;

// "0" first: the longest digit.
std::vector<Sign> FieldSigns(double dashDots)
{
    std::vector<Sign> out;
    for (const char letter : std::string_view("0123456789ABCDEF")) {
        SignShape shape = ShapeOf(CodeOf(letter), dashDots);
        out.push_back(Sign{letter, SlotsSpanned(shape), shape.Eighths, ReachOf(shape), std::move(shape)});
    }
    for (int length : {7, 11, 15, LongestUnknown})
        out.push_back(Sign{'?', length, 8 * length, length, {}, true});
    return out;
}

int FloorDiv8(int x)
{
    return x >= 0 ? x / 8 : -((7 - x) / 8);
}

// Slots of the longest digit, "0", at a dash length.
int LongestDigit(double dashDots)
{
    return ReachOf(ShapeOf(CodeOf('0'), dashDots));
}

// An unknown sign is scored over the keyings a sign of its length can have
// (elements of one or three slots, one key-up slot between them), each as
// likely as any slot pattern of that length, not over any pattern at all:
// with gaps of three or seven slots allowed inside it, one unknown sign
// could swallow a whole field, and the fields after it be read one place on,
// ending in the next marker's "DE" (valid digits) at little cost.
// `likely(j)` is the key-down likelihood ratio of slot j from the sign's
// start (not its logarithm: no exp or log inside the sum); sums[n] is then
// the likelihood of an unknown sign of n slots over that of all key-up.
using KeyingSums = std::array<double, LongestUnknown + 1>;

template <typename Likely>
void SumKeyings(Likely likely, KeyingSums& sums)
{
    // ends[j]: the keyings of slots [0, j) whose last element ends at j - 1.
    KeyingSums& ends = sums;
    ends[0] = 0.0;
    for (int j = 1; j <= LongestUnknown; ++j) {
        const double dot = likely(j - 1);
        // A dot or a dash ends here, after the key-up slot that follows an
        // earlier element (or at the start).
        double v = (j == 1 ? 1.0 : j >= 3 ? ends[static_cast<std::size_t>(j - 2)] : 0.0) * dot;
        if (j == 3 || j >= 5)
            v += (j == 3 ? 1.0 : ends[static_cast<std::size_t>(j - 4)]) * likely(j - 3) * likely(j - 2) * dot;
        ends[static_cast<std::size_t>(j)] = v;
    }
}

// No unknown sign in the last field: with nothing after it but the end,
// an unknown sign there could swallow the word gap and the next marker's
// first signs more cheaply than the right digit and the free text after it.
constexpr int LastField = FieldDigits - 2;

// Where each digit starts after the gaps before it, in eighths of a dot
// past the slots of the digits before it: a letter gap inside a field, a
// word gap after it, both stretched alike. Rounded where they add up, so
// that the gaps' rounding errors do not.
std::array<int, FieldDigits + 1> GapEighths(double stretch)
{
    std::array<int, FieldDigits + 1> at{};
    double dots = 0.0;
    for (int g = 0; g < FieldDigits; ++g) {
        dots += (g % 2 == 0 ? 3.0 : 7.0) * stretch;
        at[static_cast<std::size_t>(g + 1)] = static_cast<int>(std::lround(8.0 * dots));
    }
    return at;
}

}  // namespace

int FieldSlots(double gapStretch, double dashDots)
{
    return static_cast<int>(std::ceil(FieldDigits / 2 * (2 * LongestDigit(dashDots) + 10.0 * gapStretch)));
}

FieldsDecode DecodeFields(const BasebandRing& history, double fieldStart, double slot, double noise,
                          double signal, int slots, int quietAfter, double gapStretch, double spinPeriod,
                          double dashDots, bool elastic, FieldsWorkspace* workspace)
{
    std::vector<std::pair<double, double>> clock;  // (slot, eighths slipped) of each digit the first pass read
    FieldsDecode result;
    // Slots [0, seen) are measured; up to K the trellis runs (unknown slots
    // after the seen ones, when asked whether the frame is complete yet).
    const std::vector<Sign> signs = FieldSigns(dashDots);
    const int longest = LongestDigit(dashDots);
    const int most = FieldSlots(gapStretch, dashDots) + 8;
    const int seen = std::clamp(slots, 0, most);
    const std::array<int, FieldDigits + 1> gapAt = GapEighths(gapStretch);
    const int wordGap = (gapAt[FieldDigits] - gapAt[FieldDigits - 1] + 7) / 8;
    const int K = quietAfter > 0 ? std::min(seen + longest + wordGap, most) : seen;
    const bool stretched = gapStretch != 1.0;
    const double slipStay = stretched ? StretchedSlipStay : SlipStay;
    const double slipMove = stretched ? StretchedSlipMove : SlipMove;
    // Whole slots of the gap after digit g.
    auto gapSlots = [&](int g) {
        return (gapAt[static_cast<std::size_t>(g + 1)] - gapAt[static_cast<std::size_t>(g)]) / 8;
    };
    // Eighths of the gap after digit g.
    auto gapEighths = [&](int g) {
        return gapAt[static_cast<std::size_t>(g + 1)] - gapAt[static_cast<std::size_t>(g)];
    };
    // Where digit g read as a sign `eighths` long from (k, o) puts the next
    // digit: its slot and the offset before any slip. Gaps of whole dots
    // after a sign of whole dots leave the offset as it was.
    auto after = [&](int g, int k, int o, int eighths) {
        const SlotAndOffset next = AfterGap(k, o, eighths + gapEighths(g));
        return std::pair{std::min(K, next.Slot), next.Offset};
    };
    if (seen < 40 || noise <= 0.0)
        return result;
    // However clean the recording, no slot is trusted beyond MaxSlotSnr:
    // timing and the filter's ringing always leave some energy where the
    // key is up, and over digital silence the measured noise is that
    // leakage alone, which would make every slot's verdict absolute.
    // The signal reported stays the one measured.
    const double capped = std::max(1.0, signal / MaxSlotSnr);
    noise *= capped;
    signal /= capped;
    const std::size_t width = static_cast<std::size_t>(K + 1);
    auto at = [&](int o, int k) { return static_cast<std::size_t>(o + MaxOffset) * width + static_cast<std::size_t>(k); };
    const std::size_t layerSize = Offsets * width;

    // Slot energies over noise at every timing offset, and the complex sums
    // they come from: the second pass judges each slot against the carrier's
    // phase around it.
    std::vector<double> u(Offsets * width, 0.0);
    std::vector<std::complex<double>> sum(Offsets * width);
    auto measure = [&] {
        for (int o = -MaxOffset; o <= MaxOffset; ++o)
            for (int k = 0; k < seen; ++k) {
                sum[at(o, k)] = history.Sum(fieldStart + (k + 1 + o * OffsetStep) * slot, slot);
                u[at(o, k)] = std::norm(sum[at(o, k)]) / noise;
            }
    };
    measure();
    CarrierReference carrier;  // the second pass's, from the first pass's key-down slots
    double rms = 0.0;          // the noise's RMS per slot, for the complex sums (second pass)

    // The signal level follows fading: the mean energy around each slot,
    // kept within 10 dB of the marker's level.
    std::vector<double> level(static_cast<std::size_t>(K));
    const double floorLevel = std::max(signal, 0.5);
    double window = 0.0;
    int lo = 0, hi = 0;  // [lo, hi) in the window
    for (int k = 0; k < seen; ++k) {
        while (hi < std::min(seen, k + LevelHalfWindow + 1))
            window += u[at(0, hi++)];
        while (lo < k - LevelHalfWindow)
            window -= u[at(0, lo++)];
        const double mean = window / (hi - lo);
        // No floor taken from the marker: if the signal goes, so does the level,
        // and the signs there become unsure instead of confidently short.
        level[static_cast<std::size_t>(k)] = std::clamp((mean - 1.0) / FieldDuty, 0.5, MaxLevelRise * floorLevel);
    }
    // The level held under the energy of the slots close around (at each
    // slot's own timing offset).
    auto holdToNulls = [&](const std::vector<int>& offsets) {
        double near = 0.0;
        int from = 0, to = 0;  // [from, to) summed
        for (int k = 0; k < seen; ++k) {
            while (to < std::min(seen, k + NullHalfWindow + 1)) {
                near += u[at(offsets[static_cast<std::size_t>(to)], to)];
                ++to;
            }
            while (from < k - NullHalfWindow) {
                near -= u[at(offsets[static_cast<std::size_t>(from)], from)];
                ++from;
            }
            const double held = std::max(0.5, (near / (to - from) - 1.0) / NullShare);
            double& l = level[static_cast<std::size_t>(k)];
            l = std::min(l, held);
        }
        std::fill(level.begin() + seen, level.end(), level[static_cast<std::size_t>(seen - 1)]);
    };
    std::vector<int> offsetAt(static_cast<std::size_t>(K), 0);
    // A tumbling sender's level follows its turn, too fast for the window:
    // each slot takes the level of its point in the turn. The nulls are in
    // that level already.
    auto spinning = [&](const std::vector<double>& spin) {
        const std::vector<double> held = HeldToNulls(spin);
        for (int k = 0; k < seen; ++k)
            level[static_cast<std::size_t>(k)] =
                std::clamp(held[static_cast<std::size_t>(k)], 0.5, MaxLevelRise * floorLevel);
        std::fill(level.begin() + seen, level.end(), level[static_cast<std::size_t>(seen - 1)]);
    };
    std::vector<double> energy(static_cast<std::size_t>(seen));
    for (int k = 0; k < seen; ++k)
        energy[static_cast<std::size_t>(k)] = u[at(0, k)];
    // The marker found the turn's period roughly (a few dozen turns); the
    // fields, several times longer, fix it.
    std::optional<SpinFading> spin;
    std::vector<double> nullLevel;  // the turn at half a slot's resolution (second pass): where its nulls lie
    std::vector<LevelSpread> levelSpread;  // ... and the levels its key-down slots hold there
    if (spinPeriod > 0.0)
        spin = FindSpinFading(energy, {}, FieldDuty, spinPeriod * (1.0 - SpinSearch),
                              spinPeriod * (1.0 + SpinSearch), 0.0, 0.0);
    if (spin)
        spinning(spin->Level);
    else
        holdToNulls(offsetAt);

    // Two passes: the second takes the noise and the signal level from the
    // first pass's decisions (key-up slots away from any key-down for the
    // noise, key-down slots nearby for the level), which follows fading
    // better than the mean energy does.
    // Each slot as the first reading keys it: 1 key-down, 2 in an unknown
    // sign, PartlyKeyed, else 0.
    constexpr char PartlyKeyed = 3;
    std::vector<char> keyDown(static_cast<std::size_t>(K), 0);
    int pathEnd = 0;  // first slot after the frame, from the first pass
    FieldsDecode firstPass;
    // The passes' largest tables (below), in the caller's workspace when
    // it gives one.
    FieldsWorkspace own;
    FieldsWorkspace& tables = workspace ? *workspace : own;
    std::vector<double>& digitScore = tables.Scores;
    std::vector<double>& forward = tables.Forward;
    std::vector<double>& backward = tables.Backward;
    std::vector<double>& bent = tables.Bent;  // bend's ends for every digit, offset and slot
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            // The first pass's offsets show how far the marker's clock was
            // off: a straight line through them corrects start and dot length.
            if (clock.size() >= 8) {
                const SlipLine line = FitSlipLine(clock);
                const double slope = std::clamp(line.Slope * OffsetStep, -0.01, 0.01);
                const double shift = std::clamp(line.AtStart(slope / OffsetStep), -4.0, 4.0) * OffsetStep;
                fieldStart += shift * slot;
                slot *= 1.0 + slope;
                measure();
                for (int k = 0; k < K; ++k)
                    offsetAt[static_cast<std::size_t>(k)] = 0;
            }
            double quiet = 0.0;
            int quietCount = 0;
            for (int k = 1; k + 1 < std::min(seen, pathEnd); ++k)
                if (!keyDown[static_cast<std::size_t>(k - 1)] && !keyDown[static_cast<std::size_t>(k)] &&
                    !keyDown[static_cast<std::size_t>(k + 1)]) {
                    quiet += u[at(offsetAt[static_cast<std::size_t>(k)], k)];
                    ++quietCount;
                }
            double downEnergy = 0.0;
            int downCount = 0;
            for (int k = 0; k < std::min(seen, pathEnd); ++k)
                if (keyDown[static_cast<std::size_t>(k)] == 1) {
                    downEnergy += u[at(offsetAt[static_cast<std::size_t>(k)], k)];
                    ++downCount;
                }
            const double cleanest = downCount > 0 ? downEnergy / downCount / MaxSlotSnr : 0.0;
            const double scale = std::max(quietCount > 40 ? quiet / quietCount : 1.0, cleanest);
            for (double& v : u)
                v /= scale;
            if (spin) {
                for (int k = 0; k < seen; ++k)
                    energy[static_cast<std::size_t>(k)] = u[at(offsetAt[static_cast<std::size_t>(k)], k)];
                // On the first reading's key-down slots the period is
                // sharper still.
                const std::span<const char> down(keyDown.data(), static_cast<std::size_t>(seen));
                if (const auto sharper = FindSpinFading(energy, down, 1.0, spin->Period * (1.0 - SpinRefine),
                                                        spin->Period * (1.0 + SpinRefine), 0.0, 0.0))
                    spin = sharper;
                spinning(SpinLevels(energy, keyDown, spin->Period));
                nullLevel = SpinNullLevels(energy, keyDown, spin->Period);
                levelSpread = SpinLevelSpread(energy, keyDown, spin->Period);
            } else {
                for (int k = 0; k < seen; ++k) {
                    double sum = 0.0;
                    int n = 0;
                    for (int i = std::max(0, k - LevelHalfWindow); i <= std::min(seen - 1, k + LevelHalfWindow); ++i)
                        if (keyDown[static_cast<std::size_t>(i)] == 1) {
                            sum += u[at(offsetAt[static_cast<std::size_t>(i)], i)];
                            ++n;
                        }
                    if (n >= 6)
                        level[static_cast<std::size_t>(k)] = std::clamp(sum / n - 1.0, 0.5, MaxLevelRise * floorLevel);
                }
                holdToNulls(offsetAt);
            }
            // The carrier's phase from the first reading's key-down slots.
            rms = std::sqrt(noise * scale);
            std::vector<std::complex<double>> down(static_cast<std::size_t>(seen));
            for (int k = 0; k < seen; ++k)
                if (keyDown[static_cast<std::size_t>(k)] == 1)
                    down[static_cast<std::size_t>(k)] = sum[at(offsetAt[static_cast<std::size_t>(k)], k)] / rms;
            carrier = EstimateCarrier(history, fieldStart, slot, down);
            firstPass = result;
            result = FieldsDecode{};
            std::fill(keyDown.begin(), keyDown.end(), 0);
        }
        // Running sums of the key-down log-likelihood ratios, and the score of
        // the slots after the frame (either state).
        std::vector<double> sums(Offsets * width, 0.0);
        std::vector<double> tail(Offsets * width, 0.0);
        // Under a spin (second pass) a slot is weighed against each level
        // its point of the turn shows, equally likely; where the point shows
        // too few, against the turn's level held to its nulls.
        auto spread = [&](std::size_t i, auto&& llr) {
            if (i >= levelSpread.size() || levelSpread[i][0] <= 0.0)
                return llr(level[i]);
            double v = NegInf;
            for (const double l : levelSpread[i])
                v = LogAddExp(v, llr(l));
            return v - std::log(static_cast<double>(SpreadLevels));
        };
        // The first pass weighs each slot by its energy alone. The second
        // also judges it against the carrier's phase around it, with a small
        // chance that the phase did not hold there (a pitch excursion): then
        // by its energy again. Where the slots around disagree among
        // themselves, their phase is no reference, and the energy alone counts.
        auto keyedLlr = [&](int o, int k) {
            const auto i = static_cast<std::size_t>(k);
            const double alone = spread(i, [&](double l) { return KeyDownLlr(u[at(o, k)], l); });
            if (pass == 0)
                return alone;
            const double held =
                PhaseHeld *
                std::clamp((carrier.Coherence[i] - LeastCoherence) / (FullCoherence - LeastCoherence), 0.0, 1.0);
            if (held <= 0.0)
                return alone;
            const std::complex<double> z = sum[at(o, k)] * carrier.Spin[i] / rms;
            const double coherent =
                spread(i, [&](double l) { return ReferencedKeyDownLlr(z, carrier.Reference[i], l); });
            return LogAddExp(std::log(held) + coherent, std::log1p(-held) + alone);
        };
        // Under a spin the level is a model of the turn, not a measurement.
        const double loudest = spin ? *std::max_element(level.begin(), level.end()) : 0.0;
        // In a null as the turn's eight points have it, or as its finer
        // points do.
        const double nullLoudest = nullLevel.empty() ? 0.0 : *std::max_element(nullLevel.begin(), nullLevel.end());
        const auto inNull = [&](int k) {
            const auto i = static_cast<std::size_t>(k);
            return spin && (InSpinNull(level[i], loudest) || (i < nullLevel.size() && InSpinNull(nullLevel[i], nullLoudest)));
        };
        auto slotLlr = [&](int o, int k) {
            const double keyed = keyedLlr(o, k);
            return inNull(k) ? NullTolerantLlr(keyed, u[at(o, k)], level[static_cast<std::size_t>(k)]) : keyed;
        };
        for (int o = -MaxOffset; o <= MaxOffset; ++o) {
            for (int k = 0; k < K; ++k)
                sums[at(o, k + 1)] = sums[at(o, k)] + (k < seen ? slotLlr(o, k) : 0.0);
            for (int k = K - 1; k >= 0; --k)
                tail[at(o, k)] = tail[at(o, k + 1)] + EitherLlr(sums[at(o, k + 1)] - sums[at(o, k)]);
        }
        // Unknown signs of each length at every slot and offset. Each slot
        // weighs in with its likelihood ratio bounded to e^±30: beyond that
        // a slot is certain either way, and nineteen of them stay within
        // the range of a double.
        const std::size_t unknowns = signs.size() - HexCount;
        std::vector<double> unknownScore(Offsets * width * unknowns, NegInf);
        std::vector<double> likely(width);
        for (int o = -MaxOffset; o <= MaxOffset; ++o) {
            for (int k = 0; k < K; ++k)
                likely[static_cast<std::size_t>(k)] = std::exp(std::clamp(sums[at(o, k + 1)] - sums[at(o, k)], -30.0, 30.0));
            likely[static_cast<std::size_t>(K)] = 1.0;
            KeyingSums keyings;
            for (int k = 0; k < K; ++k) {
                SumKeyings([&](int j) { return likely[static_cast<std::size_t>(std::min(k + j, K))]; }, keyings);
                for (std::size_t c = 0; c < unknowns; ++c) {
                    const int length = signs[HexCount + c].Length;
                    if (k + length <= K)
                        unknownScore[at(o, k) * unknowns + c] =
                            std::log(keyings[static_cast<std::size_t>(length)]) - length * 0.6931471805599453;
                }
            }
        }
        // Every digit's score at every slot and offset, once: the passes
        // below ask for each many times over (once per digit position).
        // (An elastic reading scores its digits by `bend` instead.)
        digitScore.assign(elastic ? 0 : HexCount * layerSize, NegInf);
        for (std::size_t c = 0; c < (elastic ? 0 : HexCount); ++c)
            for (int o = -MaxOffset; o <= MaxOffset; ++o)
                for (int k = 0; k + signs[c].Reach <= K; ++k) {
                    double v = 0.0;
                    for (const KeyedSpan& run : signs[c].Shape.Runs) {
                        const SlotAndOffset r = RunAt(k, o, run.Start, MaxOffset);
                        v += sums[at(r.Offset, r.Slot + run.Length)] - sums[at(r.Offset, r.Slot)];
                    }
                    digitScore[c * layerSize + at(o, k)] = v;
                }
        auto score = [&](const Sign& s, int k, int o) {
            const auto c = static_cast<std::size_t>(&s - signs.data());
            if (s.Unknown)
                return UnknownPrior + unknownScore[at(o, k) * unknowns + c - HexCount];
            return digitScore[c * layerSize + at(o, k)];
        };

        // A digit's key-down run `drift` eighths from its place in a digit
        // read from (k, o); the run's part of a dot goes to the offset.
        auto runAt = [&](const KeyedSpan& run, int k, int o, int drift) {
            const int pos = 8 * k + o + drift + run.Start;
            const int first = FloorDiv8(pos + 4);
            if (first < 0 || first + run.Length > K)
                return NegInf;
            const int off = pos - 8 * first;
            return sums[at(off, first + run.Length)] - sums[at(off, first)];
        };
        // Elastic: the best score of digit s read from (k, o) for each
        // drift of its end, its elements drifting on the way; `path`, when
        // asked, takes each element's drift on the best way to `endDrift`.
        auto bend = [&](const Sign& s, int k, int o, std::array<double, Drifts>& end, std::vector<int>* path,
                        int endDrift) {
            const auto& runs = s.Shape.Runs;
            const std::size_t n = runs.size();
            std::vector<std::array<int, Drifts>> from(n + 1);
            auto moveOn = [&](const std::array<double, Drifts>& a, std::array<double, Drifts>& b,
                              std::array<int, Drifts>& back) {
                b.fill(NegInf);
                for (int d = 0; d < Drifts; ++d) {
                    if (a[static_cast<std::size_t>(d)] == NegInf)
                        continue;
                    for (int step = -DriftStep; step <= DriftStep; ++step) {
                        const int d2 = d + step;
                        if (d2 < 0 || d2 >= Drifts)
                            continue;
                        const double v = a[static_cast<std::size_t>(d)] + DriftCost[static_cast<std::size_t>(std::abs(step))];
                        if (v > b[static_cast<std::size_t>(d2)]) {
                            b[static_cast<std::size_t>(d2)] = v;
                            back[static_cast<std::size_t>(d2)] = d;
                        }
                    }
                }
            };
            std::array<double, Drifts> cur, next;
            cur.fill(NegInf);
            cur[DriftMost] = runAt(runs[0], k, o, 0);
            for (std::size_t i = 1; i < n; ++i) {
                moveOn(cur, next, from[i]);
                for (int d = 0; d < Drifts; ++d)
                    if (next[static_cast<std::size_t>(d)] != NegInf)
                        next[static_cast<std::size_t>(d)] += runAt(runs[i], k, o, d - DriftMost);
                cur = next;
            }
            moveOn(cur, end, from[n]);
            if (path) {
                path->assign(n + 1, endDrift);
                int d = endDrift + DriftMost;
                for (std::size_t i = n; i > 0; --i) {
                    d = from[i][static_cast<std::size_t>(d)];
                    (*path)[i - 1] = d - DriftMost;
                }
            }
        };
        auto bentAt = [&](std::size_t c, int k, int o) {
            return ((c * Offsets + static_cast<std::size_t>(o + MaxOffset)) * width + static_cast<std::size_t>(k)) * Drifts;
        };
        if (elastic) {
            bent.assign(HexCount * Offsets * width * Drifts, NegInf);
            std::array<double, Drifts> end;
            for (std::size_t c = 0; c < HexCount; ++c)
                for (int o = -MaxOffset; o <= MaxOffset; ++o)
                    for (int k = 0; k + signs[c].Reach <= K; ++k) {
                        bend(signs[c], k, o, end, nullptr, 0);
                        std::copy(end.begin(), end.end(), bent.begin() + static_cast<std::ptrdiff_t>(bentAt(c, k, o)));
                    }
        }
        // Each way digit g read as sign c from (k, o) leads on: visit(the
        // next digit's slot and offset, the score of the sign and its
        // timing, the drift of its end).
        auto moves = [&](int g, std::size_t c, int k, int o, auto&& visit) {
            const Sign& s = signs[c];
            if (k + s.Reach > K || (s.Unknown && g >= LastField))
                return;
            if (elastic && !s.Unknown) {
                const double* end = &bent[bentAt(c, k, o)];
                for (int d = 0; d < Drifts; ++d) {
                    if (end[d] == NegInf)
                        continue;
                    const int pos = 8 * k + o + (d - DriftMost) + s.Eighths + gapEighths(g);
                    const int next = FloorDiv8(pos + 4);
                    visit(std::min(K, next), pos - 8 * next, end[d], d - DriftMost);
                }
                return;
            }
            const auto [next, base] = after(g, k, o, s.Eighths);
            const double v = score(s, k, o);
            for (int d = -1; d <= 1; ++d) {
                const int o2 = base + d;
                if (o2 >= -MaxOffset && o2 <= MaxOffset)
                    visit(next, o2, v + (d == 0 ? slipStay : slipMove), 0);
            }
        };

        forward.assign((FieldDigits + 1) * layerSize, NegInf);
        backward.assign((FieldDigits + 1) * layerSize, NegInf);
        auto cell = [&](std::vector<double>& v, int g, int k, int o) -> double& {
            return v[static_cast<std::size_t>(g) * layerSize + at(o, k)];
        };
        for (int o = -MaxOffset; o <= MaxOffset; ++o)
            cell(forward, 0, 0, o) = -0.15 * o * o;

        for (int g = 0; g < FieldDigits; ++g) {
            for (int k = 0; k <= K; ++k) {
                for (int o = -MaxOffset; o <= MaxOffset; ++o) {
                    const double a = cell(forward, g, k, o);
                    if (a == NegInf)
                        continue;
                    for (std::size_t c = 0; c < signs.size(); ++c)
                        moves(g, c, k, o, [&](int next, int o2, double v, int) {
                            double& dst = cell(forward, g + 1, next, o2);
                            dst = std::max(dst, a + v);
                        });
                }
            }
        }
        bool any = false;
        for (int k = 0; k <= K; ++k)
            for (int o = -MaxOffset; o <= MaxOffset; ++o) {
                cell(backward, FieldDigits, k, o) = tail[at(o, k)];
                any = any || cell(forward, FieldDigits, k, o) != NegInf;
            }
        if (!any)
            return result;
        // Asked whether the frame is complete: the best reading must end
        // (its last sign, then the word gap) within the seen slots.
        // The second pass is held to it too: when its reading runs on into
        // the slots not heard yet, the first pass took short signs for the
        // last fields, and the frame is not complete after all.
        if (quietAfter > 0) {
            double top = NegInf;
            int last = K;
            for (int k = 0; k <= K; ++k)
                for (int o = -MaxOffset; o <= MaxOffset; ++o)
                    if (cell(forward, FieldDigits, k, o) + tail[at(o, k)] > top) {
                        top = cell(forward, FieldDigits, k, o) + tail[at(o, k)];
                        last = k;
                    }
            if (last >= K || last - wordGap + quietAfter > seen)
                return FieldsDecode{};
        }

        // Backward pass, with each digit's best score for every letter.
        std::vector<std::vector<double>> best(FieldDigits, std::vector<double>(signs.size(), NegInf));
        for (int g = FieldDigits - 1; g >= 0; --g) {
            for (int k = 0; k <= K; ++k) {
                for (int o = -MaxOffset; o <= MaxOffset; ++o) {
                    const double a = cell(forward, g, k, o);
                    if (a == NegInf)
                        continue;
                    double b = NegInf;
                    for (std::size_t c = 0; c < signs.size(); ++c) {
                        double v = NegInf;
                        moves(g, c, k, o, [&](int next, int o2, double w, int) {
                            v = std::max(v, w + cell(backward, g + 1, next, o2));
                        });
                        b = std::max(b, v);
                        best[static_cast<std::size_t>(g)][c] = std::max(best[static_cast<std::size_t>(g)][c], a + v);
                    }
                    cell(backward, g, k, o) = b;
                }
            }
        }

        // Follow the best path from the start.
        int k = 0;
        int o = 0;
        double start = NegInf;
        for (int o0 = -MaxOffset; o0 <= MaxOffset; ++o0) {
            const double v = cell(forward, 0, 0, o0) + cell(backward, 0, 0, o0);
            if (v > start) {
                start = v;
                o = o0;
            }
        }
        // Whether the slots of a digit and the gap after it, as read, hold
        // one that the reading does not explain (`Unexplained`).
        auto misfits = [&](const SignShape& shape, int g, int k, int o) {
            // The sign's own slots; the gap after it (however stretched) is
            // key-up up to the next sign. A slot that a long or short dash
            // (or an element drifted) fills in part holds about that part's
            // share of the level (its sum's square): at most half filled,
            // it may not sound as if the key were down in most of it.
            const int span = std::min((shape.Eighths + gapEighths(g)) / 8, seen - k);
            for (int j = 0; j < span; ++j) {
                const double l = level[static_cast<std::size_t>(k + j)];
                // In a spin's null a key-down slot may lie deeper than the
                // turn shows (the null's floor, as the slots are scored).
                if (Unexplained(u[at(o, k + j)], KeyedEighths(shape, 8 * j, 8 * j + 8), l,
                                inNull(k + j) ? NullFloorShare * l : l))
                    return true;
            }
            return false;
        };
        double onSignal = 0.0;
        int onSlots = 0;
        int signEighths = 0;  // of the digits read so far: where the next starts is these, the gaps and the slips
        for (int g = 0; g < FieldDigits; ++g) {
            std::size_t choice = 0;
            int choiceNext = 0, choiceO = 0, choiceDrift = 0;
            double top = NegInf;
            for (std::size_t c = 0; c < signs.size(); ++c)
                moves(g, c, k, o, [&](int next, int o2, double w, int drift) {
                    const double v = w + cell(backward, g + 1, next, o2);
                    if (v > top) {
                        top = v;
                        choice = c;
                        choiceNext = next;
                        choiceO = o2;
                        choiceDrift = drift;
                    }
                });
            double others = 0.0;
            const auto& scores = best[static_cast<std::size_t>(g)];
            for (std::size_t c = 0; c < signs.size(); ++c)
                if (c != choice && scores[c] != NegInf)
                    others += std::exp(std::min(50.0, scores[c] - scores[choice]));
            const Sign& s = signs[choice];
            // The digit as read: its elements where the reading put them.
            SignShape shape = s.Shape;
            shape.Eighths = s.Eighths;
            if (elastic && !s.Unknown) {
                std::array<double, Drifts> end;
                std::vector<int> path;
                bend(s, k, o, end, &path, choiceDrift);
                for (std::size_t i = 0; i < shape.Elements.size(); ++i) {
                    shape.Elements[i].Start += path[i];
                    shape.Runs[i].Start += path[i];
                }
                shape.Eighths += choiceDrift;
            }
            const int length = SlotsSpanned(shape);
            const bool misfit = !s.Unknown && misfits(shape, g, k, o);
            result.Misfit = result.Misfit || misfit;
            const double confidence = (misfit ? MisfitConfidence : 1.0) / (1.0 + others);
            FieldDigit digit;
            digit.Letter = s.Letter;
            digit.Confidence = confidence;
            digit.Start = fieldStart + (k + o * OffsetStep) * slot;
            digit.End = digit.Start + shape.Eighths * OffsetStep * slot;
            result.Digits.push_back(digit);
            for (int j = 0; j < s.Length + gapSlots(g) && k + j < K; ++j)
                offsetAt[static_cast<std::size_t>(k + j)] = o;
            if (s.Unknown)
                for (int j = 0; j < s.Length && k + j < K; ++j)
                    keyDown[static_cast<std::size_t>(k + j)] = 2;
            else if (pass == 0 && k + s.Length <= seen)
                clock.emplace_back(k, 8 * k + o - signEighths - gapAt[static_cast<std::size_t>(g)]);
            // With the elastic drift: a drift is a wandering element, not the
            // marker's clock off, and the clock line is fitted on slips alone
            // (fitting it on drifts too lost most jittered frames).
            signEighths += shape.Eighths;
            // Slots a long or short dash fills in part are neither key-down
            // (for the level) nor key-up (for the noise).
            for (int j = 0; !s.Unknown && j < length && k + j < seen; ++j) {
                const int filled = KeyedEighths(shape, 8 * j, 8 * j + 8);
                const auto i = static_cast<std::size_t>(k + j);
                if (filled > 0 && filled < 8 && keyDown[i] == 0)
                    keyDown[i] = PartlyKeyed;
                if (filled < 8)
                    continue;
                onSignal += level[i];
                keyDown[i] = 1;
                ++onSlots;
            }
            k = choiceNext;
            o = choiceO;
        }
        pathEnd = k;
        result.Complete = true;
        result.Slot = slot;
        result.End = fieldStart + (k + o * OffsetStep) * slot;
        result.Signal = onSlots > 0 ? onSignal / onSlots * capped : 0.0;
    }
    // The second pass refines levels and clock; it should not read more
    // of the frame as unknown than the first did. When it does, its
    // estimates went wrong and the first reading stands.
    auto unknowns = [](const FieldsDecode& d) {
        return std::count_if(d.Digits.begin(), d.Digits.end(), [](const FieldDigit& x) { return x.Letter == '?'; });
    };
    if (firstPass.Complete && (!result.Complete || unknowns(result) > unknowns(firstPass)))
        return firstPass;
    // Its levels and the carrier's phase come from the first reading's
    // key-down slots: where the first reading found slots it does not
    // explain, the second is no surer than it. (Keying with wandering
    // elements was read so as a sure wrong digit; the price is two frames
    // in a hundred at -8 dB, where noise makes misfits too.)
    if (firstPass.Complete && firstPass.Misfit)
        for (const FieldDigit& bad : firstPass.Digits)
            if (bad.Confidence <= MisfitConfidence)
                for (FieldDigit& d : result.Digits)
                    if (d.Start < bad.End && bad.Start < d.End)
                        d.Confidence = std::min(d.Confidence, bad.Confidence);
    return result;
}

}  // namespace qire::morse
