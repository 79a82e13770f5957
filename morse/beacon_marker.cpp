// Template matching of the frame marker over dot length and start.
#include "qire/morse/beacon_marker.h"

#include "qire/morse/morse_alphabet.h"

#include "qire/morse/slot_likelihood.h"

#include <algorithm>
#include <cmath>

namespace qire::morse {

MarkerTemplate::MarkerTemplate()
{
    Slots = KeyText("DE QX0TLM");
    Slots.insert(Slots.end(), 7, false);
    QireFrom = static_cast<int>(Slots.size());
    const std::vector<bool> qire = KeyText("QIRE");
    Slots.insert(Slots.end(), qire.begin(), qire.end());
    QireTo = static_cast<int>(Slots.size());
    Slots.insert(Slots.end(), 7, false);
    CallSlots = KeyText("DE QX0TLM QX0TLM");
    CallSlots.insert(CallSlots.end(), 7, false);
}

namespace {

// Weighs the fitted marker against two other explanations of the same slots:
// any Morse text (each slot key-down with even-ish odds) and the call line.
// Levels come from medians, so that slots the template gets wrong do not
// hide themselves by raising the noise estimate.
void Weigh(const BasebandRing& history, const MarkerTemplate& marker, MarkerFit& fit)
{
    const std::size_t span = std::max(marker.Slots.size(), marker.CallSlots.size());
    std::vector<double> energy(span);
    std::vector<double> on, off;
    for (std::size_t j = 0; j < span; ++j) {
        energy[j] = history.Energy(fit.Start + static_cast<double>(j + 1) * fit.Slot, fit.Slot);
        if (j < marker.Slots.size())
            (marker.Slots[j] ? on : off).push_back(energy[j]);
    }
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
    auto either = [](double llr) {
        return llr > 30.0 ? llr + std::log(KeyDown) : std::log(KeyDown * std::exp(llr) + (1.0 - KeyDown));
    };
    // Log-likelihood of the slots under a template (over key-up everywhere),
    // the slots past its end taken as any keying; and the same for the
    // slots from `from` on only.
    auto score = [&](const std::vector<bool>& slots, std::size_t from, double& part) {
        double total = 0.0;
        part = 0.0;
        for (std::size_t j = 0; j < span; ++j) {
            const double llr = KeyDownLlr(energy[j] / noise, level[j]);
            const double v = j < slots.size() ? (slots[j] ? llr : 0.0) : either(llr);
            total += v;
            if (j >= from && j < slots.size())
                part += v - either(llr);
        }
        return total;
    };
    double any = 0.0;
    for (std::size_t j = 0; j < span; ++j)
        any += either(KeyDownLlr(energy[j] / noise, level[j]));
    double qire = 0.0, unused = 0.0;
    const double marked = score(marker.Slots, static_cast<std::size_t>(marker.QireFrom), qire);
    const double call = score(marker.CallSlots, span, unused);
    fit.Evidence = marked - any;
    fit.QireEvidence = qire;
    fit.OverCall = marked - call;
}

}  // namespace

MarkerFit ScoreMarker(const BasebandRing& history, const MarkerTemplate& marker, double start, double slot)
{
    double on = 0.0, off = 0.0;
    int nOn = 0, nOff = 0;
    const int count = static_cast<int>(marker.Slots.size());
    for (int j = 0; j < count; ++j) {
        const double e = history.Energy(start + (j + 1) * slot, slot);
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
    return fit;
}

std::optional<MarkerFit> FindMarker(const BasebandRing& history, const MarkerTemplate& marker,
                                    const MarkerSearch& search, double from, double to)
{
    MarkerFit best;
    bool found = false;
    for (double slot = search.MinSlot; slot <= search.MaxSlot * (1.0 + 1e-9); slot *= 1.0 + search.CoarseStep) {
        // Starts a little past `to` too: the fine fit below may move a
        // start by a slot, and a marker that begins just after the range
        // must then be seen whole here, not fitted half a letter off from
        // the last start before it. No start is looked at whose marker the
        // history does not hold yet.
        const double last = std::min(to + MarkerOverrun * slot,
                                     static_cast<double>(history.End()) -
                                         (static_cast<double>(marker.Slots.size()) + MarkerOverrun + 2.0) * slot);
        for (double start = from; start < last; start += slot / 4.0) {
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
    MarkerFit fine = best;
    for (int round = 0; round < 3; ++round) {
        const double span = round == 0 ? 0.025 : round == 1 ? 0.004 : 0.0006;
        const double step = round == 0 ? 0.002 : round == 1 ? 0.0005 : 0.0001;
        // The first round moves the start by up to a slot: with the dot
        // length a coarse step off, the best start on the coarse grid
        // splits the drift between the marker's ends, most of a slot.
        const double shifts = round == 0 ? 1.0 : round == 1 ? 0.5 : 1.0 / 16.0;
        const double shiftStep = round < 2 ? 1.0 / 16.0 : 1.0 / 128.0;
        const MarkerFit around = fine;
        for (double rel = -span; rel <= span + 1e-12; rel += step) {
            const double slot = around.Slot * (1.0 + rel);
            for (double shift = -shifts; shift <= shifts + 1e-12; shift += shiftStep) {
                const MarkerFit fit = ScoreMarker(history, marker, around.Start + shift * around.Slot, slot);
                if (fit.Ratio > fine.Ratio)
                    fine = fit;
            }
        }
    }
    if (fine.Ratio < search.AcceptRatio)
        return std::nullopt;
    Weigh(history, marker, fine);
    if (fine.Evidence < search.MinEvidence || fine.OverCall < search.MinOverCall ||
        fine.QireEvidence < search.MinQireEvidence)
        return std::nullopt;
    return fine;
}

}  // namespace qire::morse
