// The dot length of keying without a marker: first the length that best
// explains the key-down runs as dots and dashes, then refined on the spans
// from one key-down start to the next.
#include "qire/morse/keying_clock.h"

#include "qire/morse/sign_shape.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qire::morse {

namespace {
constexpr double Window = 4.0;            // baseband samples (8 ms): a 60 WPM dot is 2.5 of them
constexpr double NoiseQuantile = 0.25;    // key-up at least this share of the time ...
constexpr double NoiseShare = 0.2877;     // ... where noise energy (exponential) is this share of its mean
constexpr double KeyedQuantile = 0.9;     // the key-down level: keying is down at least a tenth of the time
// Keying is measured only this far (9 dB in an 8 ms window, about -4 dB in
// 2500 Hz) over the noise: weaker keying is read on a frame's clock or not
// at all. The 90th percentile of noise alone is 2.3 times its mean. With
// ebook2cw's keying a call is read at 0 dB and not at -3 dB.
constexpr double MinWindowSnr = 8.0;
constexpr int MinRuns = 8;                // key-down runs needed to judge a clock
constexpr double FitTolerance = 0.35;     // a run within 35 % of a dot or a dash fits
constexpr double MinFitShare = 0.75;      // ... and this share of them must
constexpr double StartTolerance = 0.2;    // a start-to-start span within 20 % of its whole dots
constexpr double GridStep = 1.02;         // dot lengths tried, 2 % apart
constexpr double WordGapDots = 5.0;       // a gap this long ends a word
constexpr std::size_t MinGaps = 6;        // gaps between letters or words needed to judge their stretch
constexpr double MaxStretch = 3.2;        // Farnsworth 25/14 WPM stretches gaps about 3.1 times
constexpr double PlainStretch = 1.1;      // below this, gaps are taken as 3 and 7 dots
// A dash's length is heard only where the dashes agree within this (dots,
// standard deviation): a window's steps of where keying starts spread them
// by 0.07 dot (ebook2cw, 15 to 40 WPM), nulls of spin fading by a tenth
// of a dot and more, over a dozen dashes or so: so twice as many are needed.
constexpr double MaxDashSpread = 0.15;
constexpr int MinDashes = 2 * MinRuns;

struct Run {
    double Start, Length;
};

// How far a run is from the nearest of a dot and a dash, on a log scale.
double Misfit(double length, double dot, double dash)
{
    return std::min(std::abs(std::log(length / dot)), std::abs(std::log(length / (dash * dot))));
}

bool IsDash(const Run& run, double dot)
{
    return run.Length >= 2.0 * dot;
}

// The key-up time after each key-down run, in dots, from one run's start to
// the next less the element (a dot or a dash) between: where a threshold
// cuts the runs does not move their starts much.
double GapAfter(const Run& run, const Run& next, double dot, double dash)
{
    return (next.Start - run.Start) / dot - (IsDash(run, dot) ? dash : 1.0);
}

// The dots of a dash: from a dash's start to the next element's in the
// same sign is a dash and a dot, wherever a threshold cuts the runs.
// `rough` tells those spans from the longer ones across a letter gap.
// Zero when too few were heard.
double DashOf(const std::vector<std::pair<Run, Run>>& pairs, double dot, double rough)
{
    double sum = 0.0, squares = 0.0;
    int n = 0;
    for (const auto& [run, next] : pairs) {
        const double span = (next.Start - run.Start) / dot;
        if (IsDash(run, dot) && span < rough + 2.0) {
            sum += span - 1.0;
            squares += (span - 1.0) * (span - 1.0);
            ++n;
        }
    }
    if (n < MinDashes)
        return 0.0;
    // Dashes that do not agree on their length (fades cut them, a hand
    // wavers) tell none.
    const double mean = sum / n;
    if (squares / n - mean * mean > MaxDashSpread * MaxDashSpread)
        return 0.0;
    return DashOrPlain(std::clamp(mean, ShortestDash, LongestDash));
}

// How much the gaps between letters and words are stretched over 3 and 7
// dots: the stretch that explains most of those gaps as one or the other.
// Zero when too few were heard.
double GapStretchOf(const std::vector<std::pair<Run, Run>>& pairs, double dot, double dash)
{
    std::vector<double> gaps;
    for (const auto& [run, next] : pairs) {
        const double gap = GapAfter(run, next, dot, dash);
        if (gap > 2.0)
            gaps.push_back(gap);
    }
    if (gaps.size() < MinGaps)
        return 0.0;
    double best = 0.0, bestCost = 0.0;
    for (double stretch = 0.8; stretch <= MaxStretch; stretch *= 1.005) {
        double cost = 0.0;
        for (const double gap : gaps)
            cost += std::min({std::abs(std::log(gap / (3.0 * stretch))), std::abs(std::log(gap / (7.0 * stretch))),
                              std::log1p(FitTolerance)});
        if (best == 0.0 || cost < bestCost) {
            best = stretch;
            bestCost = cost;
        }
    }
    return best;
}
}  // namespace

std::optional<KeyingClock> MeasureKeying(const BasebandRing& history, double from, double to, double minSlot,
                                         double maxSlot)
{
    const auto windows = static_cast<std::size_t>(std::max(0.0, std::floor((to - from) / Window)));
    if (windows < 64)
        return std::nullopt;
    std::vector<double> energy(windows);
    for (std::size_t i = 0; i < windows; ++i)
        energy[i] = history.Energy(from + static_cast<double>(i + 1) * Window, Window);
    std::vector<double> sorted = energy;
    const auto at = [&](double q) {
        const auto k = static_cast<std::size_t>(q * static_cast<double>(windows - 1));
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(k), sorted.end());
        return sorted[k];
    };
    const double noise = at(NoiseQuantile) / NoiseShare;
    const double keyed = at(KeyedQuantile);
    if (!(noise > 0.0) || keyed / noise - 1.0 < MinWindowSnr)
        return std::nullopt;
    // Key-down runs above the geometric mean of the two levels.
    const double threshold = std::sqrt(noise * keyed);
    std::vector<Run> on, off;
    std::size_t i = 0;
    while (i < windows) {
        const bool down = energy[i] > threshold;
        std::size_t j = i;
        while (j < windows && (energy[j] > threshold) == down)
            ++j;
        // Runs cut by the stretch's ends have no known length.
        if (i > 0 && j < windows)
            (down ? on : off).push_back({from + static_cast<double>(i) * Window, static_cast<double>(j - i) * Window});
        i = j;
    }
    if (on.size() < MinRuns)
        return std::nullopt;
    double best = 0.0, bestCost = 0.0;
    for (double dot = minSlot; dot <= maxSlot; dot *= GridStep) {
        double cost = 0.0;
        for (const Run& r : on)
            cost += std::min(Misfit(r.Length, dot, PlainDash), 1.0);
        if (best == 0.0 || cost < bestCost) {
            best = dot;
            bestCost = cost;
        }
    }
    // Dashes of other than three dots: a first guess from the dashes'
    // median length over the dots' (a threshold lengthens or shortens both
    // alike, so it only tells spans inside signs from spans across gaps),
    // then measured on those spans.
    double roughDash = PlainDash;
    {
        std::vector<double> dots, dashes;
        for (const Run& r : on)
            (IsDash(r, best) ? dashes : dots).push_back(r.Length);
        if (dots.size() * 2 >= MinRuns && dashes.size() * 2 >= MinRuns) {
            auto median = [](std::vector<double>& v) {
                std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
                return v[v.size() / 2];
            };
            roughDash = std::clamp(median(dashes) / median(dots), ShortestDash, LongestDash);
        }
    }
    // The clock on dashes `dash` dots long; `runs` the key-down runs.
    auto clockWith = [&](double dash, std::vector<Run> runs) -> std::optional<KeyingClock> {
        // Runs that are neither a dot nor a dash (a noise spike, a click)
        // take no part in what follows.
        const auto fits = [&](const Run& r) { return Misfit(r.Length, best, dash) <= std::log1p(FitTolerance); };
        const auto fitting = std::count_if(runs.begin(), runs.end(), fits);
        if (static_cast<double>(fitting) < MinFitShare * static_cast<double>(runs.size()))
            return std::nullopt;
        // Runs next to each other in the keying, both a dot or a dash.
        std::vector<std::pair<Run, Run>> pairs;
        for (std::size_t r = 1; r < runs.size(); ++r)
            if (fits(runs[r - 1]) && fits(runs[r]))
                pairs.emplace_back(runs[r - 1], runs[r]);
        std::erase_if(runs, [&](const Run& r) { return !fits(r); });
        const double roughStretch = GapStretchOf(pairs, best, dash);
        // Refined on the starts of the key-down runs: from one start to the
        // next is a whole number of dots (a dot or dash and the gap after
        // it, 2 to 10), whatever the threshold does to the runs' lengths.
        // Summed over the whole stretch, the error of where each run starts
        // (a window) is spread over hundreds of dots. Gaps between letters
        // and words stretched (Farnsworth) are no whole number of dots: then
        // only the spans inside signs count. Nor is a dash of other than
        // three dots: a span from one counts as from a dash of three.
        const bool stretched = roughStretch >= PlainStretch;
        double dot = best;
        // The same from dots' starts alone, which no dash length moves: the
        // dash is measured on it.
        double fromDots = 0.0;
        for (int pass = 0; pass < 2; ++pass) {
            double length = 0.0, units = 0.0, dotLength = 0.0, dotUnits = 0.0;
            for (const auto& [run, next] : pairs) {
                const double span = next.Start - run.Start - (IsDash(run, dot) ? (dash - PlainDash) * dot : 0.0);
                const double u = std::clamp(2.0 * std::round(span / dot / 2.0), 2.0, 10.0);
                if (stretched && GapAfter(run, next, dot, dash) > 2.0)
                    continue;
                if (std::abs(span / (u * dot) - 1.0) <= StartTolerance) {
                    length += span;
                    units += u;
                    if (!IsDash(run, dot)) {
                        dotLength += span;
                        dotUnits += u;
                    }
                }
            }
            if (units < 2.0 * MinRuns)
                return std::nullopt;
            fromDots = dotUnits >= 2.0 * MinRuns ? dotLength / dotUnits : length / units;
            dot = length / units;
        }
        KeyingClock clock;
        clock.Slot = dot;
        clock.Noise = noise * clock.Slot / Window;
        clock.Signal = (keyed / noise - 1.0) * clock.Slot / Window;
        clock.GapStretch = GapStretchOf(pairs, dot, dash);
        clock.DashDots = DashOf(pairs, fromDots, roughDash);
        clock.Start = runs.front().Start;  // the first run that fits; the caller moves it
        return clock;
    };
    std::optional<KeyingClock> measured = clockWith(PlainDash, on);
    // Dashes heard of other than three dots: measured again on them, and
    // kept when they hold there too.
    if (measured && measured->DashDots > 0.0 && measured->DashDots != PlainDash) {
        const auto other = clockWith(measured->DashDots, on);
        if (other && other->DashDots > 0.0 && other->DashDots != PlainDash)
            measured = other;
        else
            measured->DashDots = PlainDash;
    }
    if (!measured)
        return std::nullopt;
    KeyingClock clock = *measured;
    // Read from the first word that starts inside the stretch: after its
    // first word gap, or from its first key-down when it starts quiet.
    double first = clock.Start;
    if (energy.front() > threshold)
        for (const Run& gap : off)
            if (gap.Length >= WordGapDots * clock.Slot) {
                first = gap.Start + gap.Length;
                break;
            }
    clock.Start = std::max(from, first - clock.Slot);
    return clock;
}

}  // namespace qire::morse
