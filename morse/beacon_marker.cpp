// Template matching of the frame marker over dot length and start.
#include "qire/morse/beacon_marker.h"

#include "qire/morse/morse_alphabet.h"

#include "qire/morse/slot_likelihood.h"
#include "qire/morse/spin_fading.h"
#include "qire/morse/tone_front_end.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace qire::morse {

namespace {

// Appends the slots of `text` (then a word gap) from dot `at` on: a dot
// and the key-up between elements one slot each, a dash's key-down slots
// and each gap's key-up slots spread over it.
double AppendKeyed(std::string_view text, double stretch, double dash, double at, std::vector<bool>& slots,
                   std::vector<double>& ends)
{
    auto spread = [&](double dots, bool down) {
        const int n = std::max(1, static_cast<int>(std::floor(dots + 1e-9)));
        for (int i = 1; i <= n; ++i) {
            slots.push_back(down);
            ends.push_back(at + dots * i / n);
        }
        at += dots;
    };
    auto gap = [&](double dots) { spread(dots, false); };
    bool first = true;
    for (std::size_t w = 0; w < text.size();) {
        const std::size_t blank = std::min(text.find(' ', w), text.size());
        if (!first)
            gap(7.0 * stretch);
        first = false;
        for (std::size_t c = w; c < blank; ++c) {
            if (c > w)
                gap(3.0 * stretch);
            const std::string_view code = CodeOf(text[c]);
            for (std::size_t e = 0; e < code.size(); ++e) {
                if (e > 0)
                    gap(1.0);
                spread(code[e] == '-' ? dash : 1.0, true);
            }
        }
        w = blank + 1;
    }
    gap(7.0 * stretch);
    return at;
}


// Weighs the fitted marker against two other explanations of the same slots:
// any Morse text (each slot key-down with even-ish odds) and the call line.
// Levels come from medians, so that slots the template gets wrong do not
// hide themselves by raising the noise estimate.
void Weigh(const BasebandRing& history, const MarkerTemplate& marker, MarkerFit& fit)
{
    const std::size_t span = std::max(marker.Slots.size(), marker.CallSlots.size());
    // Each template's slots where it puts them; past its end, one a dot.
    auto energies = [&](const std::vector<double>& ends) {
        std::vector<double> out(span);
        for (std::size_t j = 0; j < span; ++j) {
            const double at = j < ends.size() ? ends[j] : ends.back() + static_cast<double>(j + 1 - ends.size());
            out[j] = history.Energy(fit.Start + at * fit.Slot, fit.Slot);
        }
        return out;
    };
    const std::vector<double> energy = energies(marker.Ends);
    const std::vector<double> callEnergy = energies(marker.CallEnds);
    std::vector<double> on, off;
    for (std::size_t j = 0; j < marker.Slots.size(); ++j)
        (marker.Slots[j] ? on : off).push_back(energy[j]);
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double noise = median(off) / 0.6931;
    if (noise <= 0.0)
        return;
    // The key-down level around each slot, from the energies alone (the
    // upper part of the slots nearby are key-down ones): fading changes the
    // level within the marker, and every explanation is scored with the
    // same levels.
    constexpr int Around = 12;
    constexpr double KeyDown = 0.45;
    const double overall = std::max(0.5, median(on) / noise - 1.0);
    std::vector<double> level(span);
    std::vector<double> nearby;
    for (int j = 0; j < static_cast<int>(span); ++j) {
        nearby.clear();
        for (int i = std::max(0, j - Around); i <= std::min(static_cast<int>(span) - 1, j + Around); ++i)
            nearby.push_back(energy[static_cast<std::size_t>(i)]);
        const auto upper = nearby.begin() + static_cast<std::ptrdiff_t>(nearby.size() * 7 / 10);
        std::nth_element(nearby.begin(), upper, nearby.end());
        level[static_cast<std::size_t>(j)] = std::clamp(*upper / noise - 1.0, 0.5, 10.0 * overall);
    }
    // A tumbling sender's level follows its turn, faster than the slots
    // around show it: the template's key-down slots, folded on the turn's
    // period, give each slot its level.
    std::vector<double> over(span);
    std::vector<char> down(span, 0);
    for (std::size_t j = 0; j < span; ++j) {
        over[j] = energy[j] / noise;
        down[j] = j < marker.Slots.size() && marker.Slots[j] ? 1 : 0;
    }
    // As the fields do, each slot takes the lowest level near it. The turn
    // is known from the marker alone, on eight points: a key-down slot may
    // lie deeper than it shows, in a null or on its steep sides, and one
    // such slot must not outweigh the whole marker.
    const double slotSeconds = fit.Slot / ToneFrontEnd::BasebandRate;
    bool spinning = false;
    if (const auto spin = FindSpinFading(over, down, 1.0, ShortestTurn / slotSeconds, LongestTurn / slotSeconds)) {
        const std::vector<double> held = HeldToNulls(spin->Level);
        for (std::size_t j = 0; j < span; ++j)
            level[j] = std::clamp(held[j], 0.5, 10.0 * overall);
        fit.SpinPeriod = spin->Period;
        spinning = true;
    }
    auto keyDown = [&](std::size_t j, double u) {
        const double llr = KeyDownLlr(u, level[j]);
        return spinning ? NullTolerantLlr(llr, u, level[j]) : llr;
    };
    auto either = [](double llr) {
        return llr > 30.0 ? llr + std::log(KeyDown) : std::log(KeyDown * std::exp(llr) + (1.0 - KeyDown));
    };
    // Log-likelihood of the slots under a template (over key-up everywhere),
    // the slots past its end taken as any keying; and the same for the
    // slots from `from` on only.
    auto score = [&](const std::vector<bool>& slots, const std::vector<double>& at, std::size_t from,
                     double& part) {
        double total = 0.0;
        part = 0.0;
        for (std::size_t j = 0; j < span; ++j) {
            const double llr = keyDown(j, at[j] / noise);
            const double v = j < slots.size() ? (slots[j] ? llr : 0.0) : either(llr);
            total += v;
            if (j >= from && j < slots.size())
                part += v - either(llr);
        }
        return total;
    };
    double any = 0.0;
    for (std::size_t j = 0; j < span; ++j)
        any += either(keyDown(j, energy[j] / noise));
    double qire = 0.0, unused = 0.0;
    const double marked = score(marker.Slots, energy, static_cast<std::size_t>(marker.QireFrom), qire);
    const double call = score(marker.CallSlots, callEnergy, span, unused);
    fit.Evidence = marked - any;
    fit.QireEvidence = qire;
    fit.OverCall = marked - call;
}

}  // namespace

MarkerTemplate::MarkerTemplate(double gapStretch, double dashDots) : GapStretch(gapStretch), DashDots(dashDots)
{
    const double afterCall = AppendKeyed("DE QX0TLM", gapStretch, dashDots, 0.0, Slots, Ends);
    QireFrom = static_cast<int>(Slots.size());
    Length = AppendKeyed("QIRE", gapStretch, dashDots, afterCall, Slots, Ends);
    QireTo = static_cast<int>(Slots.size()) - static_cast<int>(std::floor(7.0 * gapStretch + 1e-9));
    AppendKeyed("DE QX0TLM QX0TLM", gapStretch, dashDots, 0.0, CallSlots, CallEnds);
}

MarkerFit ScoreMarker(const BasebandRing& history, const MarkerTemplate& marker, double start, double slot)
{
    double on = 0.0, off = 0.0;
    int nOn = 0, nOff = 0;
    const int count = static_cast<int>(marker.Slots.size());
    for (int j = 0; j < count; ++j) {
        const double e = history.Energy(start + marker.Ends[static_cast<std::size_t>(j)] * slot, slot);
        if (marker.Slots[static_cast<std::size_t>(j)]) {
            on += e;
            ++nOn;
        } else {
            off += e;
            ++nOff;
        }
    }
    MarkerFit fit;
    fit.Start = start;
    fit.Slot = slot;
    fit.Noise = off / nOff;
    const double meanOn = on / nOn;
    fit.Ratio = fit.Noise > 0.0 ? meanOn / fit.Noise : 0.0;
    fit.Signal = fit.Ratio - 1.0;
    fit.GapStretch = marker.GapStretch;
    fit.DashDots = marker.DashDots;
    fit.Length = marker.Length;
    return fit;
}

std::optional<MarkerFit> FindMarker(const BasebandRing& history, const MarkerTemplate& marker,
                                    const MarkerSearch& search, double from, double to)
{
    MarkerFit best;
    bool found = false;
    // The coarse starts lie a quarter dot apart. A template whose slots all
    // end on quarter dots (plain gaps and dashes) then takes each start's
    // energies from one grid of slot energies a quarter dot apart, made
    // once per dot length, instead of asking the history for every slot of
    // every start again.
    std::vector<int> onAt, offAt;  // each key-down and key-up slot's end, in quarter dots
    bool onQuarters = true;
    for (std::size_t j = 0; j < marker.Ends.size() && onQuarters; ++j) {
        const double q = 4.0 * marker.Ends[j];
        onQuarters = std::abs(q - std::round(q)) < 1e-9;
        (marker.Slots[j] ? onAt : offAt).push_back(static_cast<int>(std::lround(q)));
    }
    const int reach = onQuarters ? std::max(onAt.empty() ? 0 : onAt.back(), offAt.empty() ? 0 : offAt.back()) : 0;
    std::vector<double> grid;
    for (double slot = search.MinSlot; slot <= search.MaxSlot * (1.0 + 1e-9); slot *= 1.0 + search.CoarseStep) {
        // Starts a little past `to` too: the fine fit below may move a
        // start by a slot, and a marker that begins just after the range
        // must then be seen whole here, not fitted half a letter off from
        // the last start before it. No start is looked at whose marker the
        // history does not hold yet.
        const double last = std::min(to + MarkerOverrun * slot,
                                     static_cast<double>(history.End()) -
                                         (marker.Length + MarkerOverrun + 2.0) * slot);
        if (onQuarters && from < last) {
            const auto starts = static_cast<std::size_t>(std::ceil((last - from) / (slot / 4.0))) + 1;
            grid.resize(starts + static_cast<std::size_t>(reach));
            for (std::size_t q = 0; q < grid.size(); ++q)
                grid[q] = history.Energy(from + static_cast<double>(q) * slot / 4.0, slot);
        }
        std::size_t i = 0;
        for (double start = from; start < last; start += slot / 4.0, ++i) {
            if (onQuarters) {
                // The same ratio as ScoreMarker's; the fit is scored whole
                // only where it is a new best.
                double on = 0.0, off = 0.0;
                for (const int q : onAt)
                    on += grid[i + static_cast<std::size_t>(q)];
                for (const int q : offAt)
                    off += grid[i + static_cast<std::size_t>(q)];
                const double noise = off / static_cast<double>(offAt.size());
                const double ratio = noise > 0.0 ? on / static_cast<double>(onAt.size()) / noise : 0.0;
                if (ratio < search.CandidateRatio || ratio <= best.Ratio)
                    continue;
            }
            const MarkerFit fit = ScoreMarker(history, marker, start, slot);
            if (fit.Ratio >= search.CandidateRatio && fit.Ratio > best.Ratio) {
                best = fit;
                found = true;
            }
        }
        if (search.MinSlot == search.MaxSlot)
            break;
    }
    if (!found)
        return std::nullopt;
    // Fine fit around the coarse candidate: dot length and start on ever
    // finer grids. The last round (0.01 % of the dot, 1/128 of a slot) keeps
    // the fit from depending on where the coarse grid happened to lie: a
    // dot length off by half a 0.05 % step is a tenth of a slot by the end
    // of a frame.
    // A template with stretched gaps has its stretch fitted too: a gap is
    // three to seven times longer than a dot, a percent off is a slot by
    // the frame's end. So has one with dashes of other than three dots
    // their length.
    MarkerFit fine = best;
    std::optional<MarkerTemplate> fitted;  // the template fitted, when it is not the one given
    for (int round = 0; round < 3; ++round) {
        const double span = round == 0 ? 0.025 : round == 1 ? 0.004 : 0.0006;
        const double step = round == 0 ? 0.002 : round == 1 ? 0.0005 : 0.0001;
        // The first round moves the start by up to a slot: with the dot
        // length a coarse step off, the best start on the coarse grid
        // splits the drift between the marker's ends, most of a slot.
        const double shifts = round == 0 ? 1.0 : round == 1 ? 0.5 : 1.0 / 16.0;
        const double shiftStep = round < 2 ? 1.0 / 16.0 : 1.0 / 128.0;
        const int stretches = marker.GapStretch == 1.0 ? 0 : 4;
        const int dashes = marker.DashDots == PlainDash ? 0 : 4;
        const double stretchStep = round == 0 ? 0.01 : round == 1 ? 0.0025 : 0.0006;
        const MarkerFit around = fine;
        for (int variant = 0; variant < (2 * stretches + 1) * (2 * dashes + 1); ++variant) {
            const int g = variant % (2 * stretches + 1) - stretches;
            const int h = variant / (2 * stretches + 1) - dashes;
            std::optional<MarkerTemplate> moved;
            if (stretches + dashes > 0)
                moved.emplace(around.GapStretch * (1.0 + g * stretchStep), around.DashDots * (1.0 + h * stretchStep));
            const MarkerTemplate& t = moved ? *moved : marker;
            for (double rel = -span; rel <= span + 1e-12; rel += step) {
                const double slot = around.Slot * (1.0 + rel);
                for (double shift = -shifts; shift <= shifts + 1e-12; shift += shiftStep) {
                    const MarkerFit fit = ScoreMarker(history, t, around.Start + shift * around.Slot, slot);
                    if (fit.Ratio > fine.Ratio) {
                        fine = fit;
                        if (moved)
                            fitted = t;
                    }
                }
            }
        }
    }
    fine.DashDots = DashOrPlain(fine.DashDots);
    if (fine.Ratio < search.AcceptRatio)
        return std::nullopt;
    Weigh(history, fitted ? *fitted : marker, fine);
    if (fine.Evidence < search.MinEvidence || fine.OverCall < search.MinOverCall ||
        fine.QireEvidence < search.MinQireEvidence)
        return std::nullopt;
    return fine;
}

}  // namespace qire::morse
