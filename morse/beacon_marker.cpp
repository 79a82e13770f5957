// Template matching of the frame marker over dot length and start.
#include "morse/beacon_marker.h"

#include "morse/morse_alphabet.h"

#include "morse/slot_likelihood.h"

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
void Weigh(const EnvelopeHistory& history, const MarkerTemplate& marker, MarkerFit& fit)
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
    // The key-down level around each slot, from the template's key-down
    // slots nearby: fading changes it within the marker.
    constexpr int Around = 12;
    const auto count = static_cast<int>(span);
    const auto markerSlots = static_cast<int>(marker.Slots.size());
    std::vector<double> level(span);
    const double overall = std::max(0.5, median(on) / noise - 1.0);
    for (int j = 0; j < count; ++j) {
        double sum = 0.0;
        int n = 0;
        for (int i = std::max(0, j - Around); i <= std::min(markerSlots - 1, j + Around); ++i)
            if (marker.Slots[static_cast<std::size_t>(i)]) {
                sum += energy[static_cast<std::size_t>(i)];
                ++n;
            }
        level[static_cast<std::size_t>(j)] =
            n >= 4 ? std::clamp(sum / n / noise - 1.0, 0.5, 10.0 * overall) : overall;
    }
    constexpr double KeyDown = 0.45;
    double marked = 0.0, call = 0.0, any = 0.0;
    for (std::size_t j = 0; j < span; ++j) {
        const double llr = KeyDownLlr(energy[j] / noise, level[j]);
        const double either = llr > 30.0 ? llr + std::log(KeyDown)
                                         : std::log(KeyDown * std::exp(llr) + (1.0 - KeyDown));
        any += either;
        marked += j < marker.Slots.size() ? (marker.Slots[j] ? llr : 0.0) : either;
        call += j < marker.CallSlots.size() ? (marker.CallSlots[j] ? llr : 0.0) : either;
    }
    fit.Evidence = marked - any;
    fit.OverCall = marked - call;
}

}  // namespace

MarkerFit ScoreMarker(const EnvelopeHistory& history, const MarkerTemplate& marker, double start, double slot)
{
    double on = 0.0, off = 0.0, qOn = 0.0, qOff = 0.0;
    int nOn = 0, nOff = 0, nqOn = 0, nqOff = 0;
    const int count = static_cast<int>(marker.Slots.size());
    for (int j = 0; j < count; ++j) {
        const double e = history.Energy(start + (j + 1) * slot, slot);
        const bool inQire = j >= marker.QireFrom && j < marker.QireTo;
        if (marker.Slots[static_cast<std::size_t>(j)]) {
            on += e;
            ++nOn;
            if (inQire) {
                qOn += e;
                ++nqOn;
            }
        } else {
            off += e;
            ++nOff;
            if (inQire) {
                qOff += e;
                ++nqOff;
            }
        }
    }
    MarkerFit fit;
    fit.Start = start;
    fit.Slot = slot;
    fit.Noise = off / nOff;
    const double meanOn = on / nOn;
    fit.Ratio = fit.Noise > 0.0 ? meanOn / fit.Noise : 0.0;
    fit.Signal = fit.Ratio - 1.0;
    const double contrast = meanOn - fit.Noise;
    fit.QireContrast = contrast > 0.0 ? (qOn / nqOn - qOff / nqOff) / contrast : 0.0;
    return fit;
}

std::optional<MarkerFit> FindMarker(const EnvelopeHistory& history, const MarkerTemplate& marker,
                                    const MarkerSearch& search, double from, double to)
{
    MarkerFit best;
    bool found = false;
    for (double slot = search.MinSlot; slot <= search.MaxSlot * (1.0 + 1e-9); slot *= 1.0 + search.CoarseStep) {
        for (double start = from; start < to; start += slot / 4.0) {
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
    // Fine fit: dot length in 0.1 % steps, then start in 1/16 slot steps,
    // twice over, around the coarse candidate.
    MarkerFit fine = best;
    for (int round = 0; round < 2; ++round) {
        const double span = round == 0 ? 0.025 : 0.004;
        const double step = round == 0 ? 0.002 : 0.0005;
        const MarkerFit around = fine;
        for (double rel = -span; rel <= span + 1e-12; rel += step) {
            const double slot = around.Slot * (1.0 + rel);
            for (double shift = -0.5; shift <= 0.5 + 1e-12; shift += 1.0 / 16.0) {
                const MarkerFit fit = ScoreMarker(history, marker, around.Start + shift * around.Slot, slot);
                if (fit.Ratio > fine.Ratio)
                    fine = fit;
            }
        }
    }
    if (fine.Ratio < search.AcceptRatio)
        return std::nullopt;
    Weigh(history, marker, fine);
    if (fine.Evidence < search.MinEvidence || fine.OverCall < search.MinOverCall)
        return std::nullopt;
    return fine;
}

}  // namespace qire::morse
