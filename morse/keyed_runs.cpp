// Key-down and key-up runs cut from the tone's level, gathered into the
// lengths the keying uses, and read into letters with their confidence.
#include "qire/morse/keyed_runs.h"

#include "qire/morse/morse_alphabet.h"
#include "qire/morse/sign_shape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace qire::morse {

namespace {
constexpr int StepsPerDot = 8;       // the level is looked at every eighth of a dot ...
constexpr double WindowDots = 0.5;   // ... over half a dot
// Where a run starts and ends: the tone's amplitude rising over 0.55 of
// its key-down one or falling under 0.45 (energy 0.3 and 0.2), half way
// up the keying's edges, so that runs keep their lengths. Noise alone at
// -4 dB in 2500 Hz rises over 0.3 in about one window of 5,000 (its
// energy in a window is exponential).
constexpr double Rise = 0.3;
constexpr double Fall = 0.2;
// A run shorter than this (dots) is a flicker of noise or a click: it
// joins the runs on both sides of it, and makes them unsure.
constexpr double FlickerDots = 0.3;
// A key-down run is unsure when its level stays under DownLeast on
// average (a fade), or dips anywhere inside it more than DownSigmas times
// what noise gives a window under the key-down level: a fade that cuts a
// dash short leaves a slope where keying leaves an edge.
constexpr double DownLeast = 0.4;
constexpr double DownSigmas = 5.0;
// A key-up run is unsure when its level is over UpLeast and UpSigmas times
// what noise gives its mean: a fade inside a dash cuts it in two with a
// "gap" of tone between.
constexpr double UpLeast = 0.05;
constexpr double UpSigmas = 6.0;
// The spread (log of a length) of the lengths a kind of run has: at least
// this much, as the eighth-of-a-dot steps give a dot; a run further than
// Outlier spreads from the kind it is nearest to is none of them.
constexpr double LeastSpread = 0.06;
constexpr double Outlier = 5.0;
// A run's length as the steps measure it: both ends on eighths of a dot.
constexpr double EighthsSpread = 0.05;
constexpr double Unsure = 0.5;       // the confidence of a run found unsure
// Letter and word gaps (seven dots to three) are told apart only when
// their lengths gather at least this far apart.
constexpr double WordOverLetter = 1.6;
constexpr int LeastOfKind = 4;       // dots, dashes and gaps inside signs needed to tell their lengths

struct Run {
    bool Down = false;
    int From = 0, To = 0;  // steps
    bool Doubt = false;
    double Level = 0.0;  // mean level inside it
    double Least = 0.0;  // and its least
};

// A kind of run: the mean and spread of its lengths' logarithm.
struct Kind {
    double Mean = 0.0, Spread = LeastSpread;
    int Count = 0;
};

double Median(std::vector<double> v)
{
    const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

// The spread of lengths from their distances to the kind's mean: their
// mean distance, as a Gaussian's. Not the median distance: lengths come in
// eighths of a dot, and many alike would make it 0.
double SpreadOf(const std::vector<double>& distances)
{
    double sum = 0.0;
    for (const double d : distances)
        sum += d;
    return distances.empty() ? LeastSpread : std::sqrt(std::numbers::pi / 2.0) * sum / static_cast<double>(distances.size());
}

// Lengths (logs) gathered around `means`: each goes to the nearest mean,
// each mean becomes its lengths' median, a few times over.
template <std::size_t N>
std::array<Kind, N> Gather(const std::vector<double>& logs, std::array<double, N> means)
{
    std::array<Kind, N> kinds{};
    for (int pass = 0; pass < 6; ++pass) {
        std::array<std::vector<double>, N> members;
        for (const double l : logs) {
            std::size_t best = 0;
            for (std::size_t k = 1; k < N; ++k)
                if (std::abs(l - means[k]) < std::abs(l - means[best]))
                    best = k;
            members[best].push_back(l);
        }
        for (std::size_t k = 0; k < N; ++k) {
            kinds[k].Count = static_cast<int>(members[k].size());
            if (members[k].empty())
                continue;
            means[k] = Median(members[k]);
            std::vector<double> off;
            for (const double l : members[k])
                off.push_back(std::abs(l - means[k]));
            kinds[k].Spread = std::max(LeastSpread, SpreadOf(off));
        }
    }
    for (std::size_t k = 0; k < N; ++k)
        kinds[k].Mean = means[k];
    return kinds;
}

// A sender's hand or keyer wanders alike on every kind of run, and a kind
// with few runs (word gaps) tells its own spread badly: each kind's spread
// is at least the one of all the runs about their nearest kind.
template <std::size_t N>
void Pool(std::array<Kind, N>& kinds, const std::vector<double>& logs)
{
    std::vector<double> off;
    for (const double l : logs) {
        double nearest = std::abs(l - kinds[0].Mean);
        for (std::size_t k = 1; k < N; ++k)
            nearest = std::min(nearest, std::abs(l - kinds[k].Mean));
        off.push_back(nearest);
    }
    if (off.empty())
        return;
    const double pooled = SpreadOf(off);
    for (Kind& kind : kinds)
        kind.Spread = std::max(kind.Spread, pooled);
}

// The runs of a level (0 key-up, 1 key-down) sampled StepsPerDot times a
// dot, flickers joined, each with its mean level away from its edges.
std::vector<Run> CutRuns(const std::vector<double>& level)
{
    const int steps = static_cast<int>(level.size());
    std::vector<Run> runs;
    bool down = level[0] > 0.5 * (Rise + Fall);
    int start = 0;
    for (int i = 1; i <= steps; ++i) {
        const bool flip = i == steps || (down ? level[static_cast<std::size_t>(i)] < Fall
                                              : level[static_cast<std::size_t>(i)] > Rise);
        if (!flip)
            continue;
        runs.push_back({down, start, i, false, 0.0});
        down = !down;
        start = i;
    }
    const int flicker = static_cast<int>(std::ceil(FlickerDots * StepsPerDot));
    for (std::size_t k = 1; k + 1 < runs.size();) {
        if (runs[k].To - runs[k].From >= flicker) {
            ++k;
            continue;
        }
        runs[k - 1].To = runs[k + 1].To;
        runs[k - 1].Doubt = true;
        runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(k), runs.begin() + static_cast<std::ptrdiff_t>(k + 2));
    }
    const int edge = static_cast<int>(WindowDots * StepsPerDot / 2);
    for (Run& r : runs) {
        const int a = r.To - r.From > 2 * edge ? r.From + edge : (r.From + r.To) / 2;
        const int b = r.To - r.From > 2 * edge ? r.To - edge : a + 1;
        double sum = 0.0;
        r.Least = level[static_cast<std::size_t>(a)];
        for (int i = a; i < b; ++i) {
            sum += level[static_cast<std::size_t>(i)];
            r.Least = std::min(r.Least, level[static_cast<std::size_t>(i)]);
        }
        r.Level = sum / (b - a);
    }
    return runs;
}

// How likely a run's length is of each kind, and the likeliest: the kinds
// as Gaussians of the length's log, alike in prior; none when it is an
// outlier to all (every chance 0).
template <std::size_t N>
std::pair<std::size_t, std::array<double, N>> Chances(double logLength, const std::array<Kind, N>& kinds)
{
    std::array<double, N> like{};
    std::size_t best = 0;
    double sum = 0.0;
    for (std::size_t k = 0; k < N; ++k) {
        const double z = (logLength - kinds[k].Mean) / kinds[k].Spread;
        like[k] = std::exp(-0.5 * z * z) / kinds[k].Spread;
        sum += like[k];
        if (like[k] > like[best])
            best = k;
    }
    const double z = std::abs(logLength - kinds[best].Mean) / kinds[best].Spread;
    for (double& l : like)
        l = !(sum > 0.0) || z > Outlier ? 0.0 : l / sum;
    return {best, like};
}

template <std::size_t N>
std::pair<std::size_t, double> Tell(double logLength, const std::array<Kind, N>& kinds)
{
    const auto [kind, chances] = Chances(logLength, kinds);
    return {kind, chances[kind]};
}

char LetterOf(const std::string& code)
{
    for (const MorseSign& sign : Alphabet())
        if (sign.Code == code)
            return sign.Letter;
    return '?';
}
}  // namespace

KeyedRunsReading ReadKeyedRuns(const BasebandRing& history, double from, double to, double slot, double noise,
                               double signal)
{
    KeyedRunsReading reading;
    const double step = slot / StepsPerDot;
    const double window = WindowDots * slot;
    const int steps = static_cast<int>(std::floor((to - from - window) / step));
    const double keyUp = noise * WindowDots;
    const double keyDown = signal * noise * WindowDots * WindowDots;
    if (steps < 4 * StepsPerDot || !(keyDown > 0.0))
        return reading;

    // The level at each step, from the window centred there.
    std::vector<double> level(static_cast<std::size_t>(steps));
    for (int i = 0; i < steps; ++i)
        level[static_cast<std::size_t>(i)] = (history.Energy(from + i * step + window, window) - keyUp) / keyDown;

    // Runs on the level as given, then again on the key-down level they
    // show (the one given may be of keying before, or take noise for key).
    std::vector<Run> runs;
    for (int pass = 0; pass < 2; ++pass) {
        runs = CutRuns(level);
        std::vector<double> downLevels;
        for (std::size_t k = 1; k + 1 < runs.size(); ++k)
            if (runs[k].Down)
                downLevels.push_back(runs[k].Level);
        if (downLevels.size() < 2 * LeastOfKind)
            return reading;
        const double shown = Median(downLevels);
        if (pass == 1 || !(shown > 0.0))
            break;
        for (double& l : level)
            l /= shown;
        reading.Level = shown;
    }
    // Noise's spread of one window's level, key up and key down; windows
    // half a dot (four steps) apart are independent.
    const double spread = 1.0 / (WindowDots * signal * reading.Level);
    const double downSpread = std::sqrt(2.0 * spread);
    for (Run& r : runs) {
        const double windows = std::max(1.0, (r.To - r.From) / (WindowDots * StepsPerDot) - 1.0);
        if (r.Down ? r.Level < DownLeast || r.Least < 1.0 - DownSigmas * downSpread
                   : r.Level > std::max(UpLeast, UpSigmas * spread / std::sqrt(windows)))
            r.Doubt = true;
    }
    // How much the key-down level varies from run to run (fading), as a
    // share of it.
    {
        std::vector<double> off;
        for (std::size_t k = 1; k + 1 < runs.size(); ++k)
            if (runs[k].Down)
                off.push_back(std::abs(runs[k].Level - 1.0));
        reading.Fading = SpreadOf(off);
    }
    reading.KeyedTo = runs.back().Down ? to : from + window / 2 + runs.back().From * step;

    // The lengths the keying uses, from the runs not cut by the ends.
    const auto logLength = [&](const Run& r) { return std::log(static_cast<double>(r.To - r.From) / StepsPerDot); };
    std::vector<double> downs, ups;
    for (std::size_t k = 1; k + 1 < runs.size(); ++k)
        (runs[k].Down ? downs : ups).push_back(logLength(runs[k]));
    auto elements = Gather<2>(downs, {0.0, std::log(PlainDash)});
    if (elements[0].Count < LeastOfKind || elements[1].Count < LeastOfKind ||
        elements[1].Mean - elements[0].Mean < std::log(2.0))
        return reading;
    // Gaps inside signs are shorter than two dots; the longer ones are
    // letter and word gaps, told apart where they split best (their spread
    // least) when that split is wide, else all letter gaps.
    std::array<Kind, 3> gaps{};
    {
        const double split = elements[0].Mean + std::log(2.0);
        std::vector<double> inner, longer;
        for (const double l : ups)
            (l < split ? inner : longer).push_back(l);
        std::sort(longer.begin(), longer.end());
        if (static_cast<int>(inner.size()) < LeastOfKind || longer.empty())
            return reading;
        gaps[0] = Gather<1>(inner, {elements[0].Mean})[0];
        std::size_t cut = longer.size();
        double least = 0.0;
        for (std::size_t c = 2; c + 2 <= longer.size(); ++c) {
            const auto spread = [](auto a, auto b) {
                double sum = 0.0, squares = 0.0;
                for (auto i = a; i != b; ++i) {
                    sum += *i;
                    squares += *i * *i;
                }
                const double n = static_cast<double>(b - a);
                return squares - sum * sum / n;
            };
            const double within = spread(longer.begin(), longer.begin() + static_cast<std::ptrdiff_t>(c)) +
                                  spread(longer.begin() + static_cast<std::ptrdiff_t>(c), longer.end());
            if (cut == longer.size() || within < least) {
                cut = c;
                least = within;
            }
        }
        const auto part = [&](std::size_t a, std::size_t b) {
            return Gather<1>(std::vector<double>(longer.begin() + static_cast<std::ptrdiff_t>(a),
                                                 longer.begin() + static_cast<std::ptrdiff_t>(b)),
                             {longer[(a + b) / 2]})[0];
        };
        if (cut < longer.size()) {
            gaps[1] = part(0, cut);
            gaps[2] = part(cut, longer.size());
        }
        if (cut == longer.size() || gaps[2].Mean - gaps[1].Mean < std::log(WordOverLetter)) {
            gaps[1] = part(0, longer.size());
            gaps[2] = {gaps[1].Mean + std::log(7.0 / 3.0), gaps[1].Spread, 0};
        }
    }
    Pool(elements, downs);
    Pool(gaps, ups);
    // A dot and the gap after it inside a sign are two dots, wherever the
    // level is cut: the keying's dot from those pairs.
    double unit = std::exp(0.5 * (elements[0].Mean + gaps[0].Mean));
    {
        std::vector<double> pairs;
        for (std::size_t k = 1; k + 2 < runs.size(); ++k)
            if (runs[k].Down && Tell(logLength(runs[k]), elements).first == 0 &&
                Tell(logLength(runs[k + 1]), gaps).first == 0)
                pairs.push_back(static_cast<double>(runs[k + 2].From - runs[k].From) / (2.0 * StepsPerDot));
        if (static_cast<int>(pairs.size()) >= LeastOfKind)
            unit = Median(pairs);
    }
    reading.Dot = unit * slot;
    reading.DashDots = std::exp(elements[1].Mean) / unit;
    // How far the dots wander beyond what noise and the eighth-of-a-dot
    // steps make of their lengths: each end moves by noise's spread over
    // the level's slope at the edge (two a dot, over the half-dot window).
    const double measured = 0.25 * spread + EighthsSpread * EighthsSpread;
    reading.Wander = std::sqrt(std::max(0.0, elements[0].Spread * elements[0].Spread - measured));
    reading.GapStretch = std::exp(gaps[1].Mean) / unit / 3.0;
    reading.Read = true;

    // Letters from the first key-down after a word gap: those before it are
    // of a word the start cut, whose first letters may be lost ("CQ" was
    // read "Q"). The first run, cut by the start, is such a gap once it is
    // as long as a letter gap (nothing keyed is heard before it);
    // the last run, cut by the end, ends the letter before it once it is as
    // long as a letter gap.
    const auto at = [&](int steps) { return from + window / 2 + steps * step; };
    std::size_t k = 0;
    if (runs[0].Down || logLength(runs[0]) < gaps[1].Mean)
        for (k = 1; k + 1 < runs.size() && (runs[k].Down || Tell(logLength(runs[k]), gaps).first < 2);)
            ++k;
    std::string code;
    double confidence = 1.0;
    double letterStart = 0.0;
    for (++k; k < runs.size(); ++k) {
        const Run& r = runs[k];
        const bool last = k + 1 == runs.size();
        if (r.Down) {
            if (last)
                break;
            const auto [kind, sure] = Tell(logLength(r), elements);
            if (code.empty())
                letterStart = at(r.From);
            code += kind == 0 ? '.' : '-';
            confidence *= r.Doubt ? std::min(sure, Unsure) : sure;
            continue;
        }
        auto [kind, chances] = Chances(logLength(r), gaps);
        if (last) {
            if (logLength(r) < gaps[1].Mean)
                break;
            kind = logLength(r) >= gaps[2].Mean ? 2 : 1;
            chances = {0.0, kind == 1 ? 1.0 : 0.0, kind == 2 ? 1.0 : 0.0};
        }
        const auto doubted = [&](double p) { return r.Doubt ? std::min(p, Unsure) : p; };
        const double told = doubted(chances[kind]);
        if (kind == 0) {
            confidence *= told;
            continue;
        }
        const double word = doubted(kind == 2 ? chances[2] : chances[0] + chances[1]);
        const char letter = LetterOf(code);
        reading.Signs.push_back({letter, letter == '?' ? 0.0 : confidence, told, word, letterStart, at(r.From)});
        if (kind == 2)
            reading.Signs.push_back({0, told, 1.0, 1.0, at(r.From), at(r.To)});
        code.clear();
        confidence = 1.0;
    }
    return reading;
}

}  // namespace qire::morse
