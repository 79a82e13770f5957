// The carrier's phase over a frame: the tracker's jitter taken off, then the
// residual frequency measured on the key-down slots, then each slot's
// neighbours summed as its phase reference, turned where the tone strayed
// across them for a moment.
#include "qire/morse/carrier_reference.h"

#include "qire/morse/tone_front_end.h"

#include <array>
#include <cmath>

namespace qire::morse {

namespace {

constexpr double Pi = 3.141592653589793;
constexpr std::size_t FineLag = 16;        // slots between the pairs that measure the residual frequency finely
constexpr std::size_t ReferenceHalf = 6;   // slots each side summed into a slot's reference
constexpr double MaxLocalTurn = 0.6;       // rad a slot (1.7 Hz at 22 WPM) a slot's neighbours may turn by
constexpr int LocalTurnSteps = 15;         // turns tried each side of none
constexpr double LocalTurnGain = 0.2;      // the coherence a turned reference must gain to be kept
constexpr double SidesAgree = 0.9;         // cosine between the references from either side of a slot
constexpr double SideCoherence = 0.8;      // how far each side's slots must agree under the turn

// A straight or gently bent line through the pitch the mixer used: the
// tone itself moves smoothly (Doppler), the tracker's estimate of it
// wanders by a hertz or so from one look to the next. Least squares in
// k, k² over the slot centres, with x centred for conditioning.
struct PitchFit {
    std::array<double, 3> C{};  // c0 + c1 x + c2 x²
    double Mid = 0.0;

    double At(double k) const
    {
        const double x = k - Mid;
        return C[0] + x * (C[1] + x * C[2]);
    }
};

PitchFit FitPitch(const BasebandRing& history, double fieldStart, double slot, std::size_t slots)
{
    PitchFit fit;
    fit.Mid = 0.5 * static_cast<double>(slots);
    // Normal equations of the three coefficients.
    std::array<double, 5> xs{};   // sums of x^0 .. x^4
    std::array<double, 3> xy{};   // sums of x^i p
    for (std::size_t k = 0; k < slots; ++k) {
        const double centre = static_cast<double>(k) + 0.5;
        const double p = history.PitchAt(fieldStart + centre * slot);
        const double x = centre - fit.Mid;
        double power = 1.0;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            xs[i] += power;
            if (i < xy.size())
                xy[i] += power * p;
            power *= x;
        }
    }
    // Solve the symmetric 3×3 system by Cramer's rule.
    const double a = xs[0], b = xs[1], c = xs[2], d = xs[3], e = xs[4];
    const double det = a * (c * e - d * d) - b * (b * e - c * d) + c * (b * d - c * c);
    if (std::abs(det) < 1e-12) {
        fit.C[0] = slots > 0 ? xy[0] / a : 0.0;
        return fit;
    }
    fit.C[0] = (xy[0] * (c * e - d * d) - b * (xy[1] * e - d * xy[2]) + c * (xy[1] * d - c * xy[2])) / det;
    fit.C[1] = (a * (xy[1] * e - d * xy[2]) - xy[0] * (b * e - c * d) + c * (b * xy[2] - c * xy[1])) / det;
    fit.C[2] = (a * (c * xy[2] - d * xy[1]) - b * (b * xy[2] - c * xy[1]) + xy[0] * (b * d - c * c)) / det;
    return fit;
}

// Unit phasor of `v`, or 1 where it has no direction.
std::complex<double> Direction(std::complex<double> v)
{
    const double r = std::abs(v);
    return r > 0.0 ? v / r : std::complex<double>(1.0, 0.0);
}

}  // namespace

CarrierReference EstimateCarrier(const BasebandRing& history, double fieldStart, double slot,
                                 std::span<const std::complex<double>> keyDown)
{
    const std::size_t n = keyDown.size();
    CarrierReference out;
    out.Spin.assign(n, 1.0);
    out.Reference.assign(n, 0.0);
    out.Coherence.assign(n, 0.0);
    if (n == 0 || slot <= 0.0)
        return out;

    // The phase the mixer's wander put on each slot: the pitch it used less
    // the smooth fit, integrated sample by sample up to the slot's centre.
    const PitchFit fit = FitPitch(history, fieldStart, slot, n);
    const double rate = ToneFrontEnd::BasebandRate;
    double sample = std::floor(fieldStart);
    double phase = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        const double centre = fieldStart + (static_cast<double>(k) + 0.5) * slot;
        for (; sample < centre; sample += 1.0)
            phase += 2.0 * Pi * (history.PitchAt(sample) - fit.At((sample - fieldStart) / slot - 0.5)) / rate;
        out.Spin[k] = std::polar(1.0, phase);
    }

    // The residual frequency, as a turn per slot: coarsely from neighbouring
    // key-down slots (within dashes), then finely from slots FineLag apart,
    // whose phase difference is FineLag turns and would wrap if taken alone.
    std::vector<std::complex<double>> d(n);
    for (std::size_t k = 0; k < n; ++k)
        d[k] = keyDown[k] * out.Spin[k];
    auto turnBy = [&](std::complex<double> perSlot) {
        std::complex<double> t = 1.0;
        for (std::size_t k = 0; k < n; ++k) {
            out.Spin[k] *= t;
            d[k] *= t;
            t *= perSlot;
        }
    };
    std::complex<double> step{};
    for (std::size_t k = 0; k + 1 < n; ++k)
        step += d[k + 1] * std::conj(d[k]);
    turnBy(std::conj(Direction(step)));
    std::complex<double> fine{};
    for (std::size_t k = 0; k + FineLag < n; ++k)
        fine += d[k + FineLag] * std::conj(d[k]);
    if (std::abs(fine) > 0.0)
        turnBy(std::polar(1.0, -std::arg(fine) / static_cast<double>(FineLag)));

    // Each slot's reference: the key-down slots around it, itself left out.
    std::complex<double> window{};
    double lengths = 0.0;
    std::size_t lo = 0, hi = 0;  // [lo, hi) summed
    for (std::size_t k = 0; k < n; ++k) {
        for (; hi < std::min(n, k + ReferenceHalf + 1); ++hi) {
            window += d[hi];
            lengths += std::abs(d[hi]);
        }
        for (; lo + ReferenceHalf < k; ++lo) {
            window -= d[lo];
            lengths -= std::abs(d[lo]);
        }
        out.Reference[k] = window - d[k];
        const double others = lengths - std::abs(d[k]);
        out.Coherence[k] = others > 1e-9 ? std::min(1.0, std::abs(out.Reference[k]) / others) : 0.0;
    }
    // Where the neighbours disagree, the tone may have turned steadily
    // across them (it moved for a moment where the tracker did not follow):
    // references that follow a turn of up to MaxLocalTurn a slot are tried,
    // and one kept where it makes the neighbours agree clearly better.
    const auto half = static_cast<std::ptrdiff_t>(ReferenceHalf);
    const auto count = static_cast<std::ptrdiff_t>(n);
    std::array<std::complex<double>, 2 * ReferenceHalf + 1> turn{};
    for (std::ptrdiff_t k = 0; k < count; ++k) {
        const auto at = static_cast<std::size_t>(k);
        if (out.Coherence[at] >= 1.0 - LocalTurnGain)
            continue;
        const std::ptrdiff_t lo = std::max<std::ptrdiff_t>(0, k - half);
        const std::ptrdiff_t hi = std::min(count - 1, k + half);
        double beforeLength = 0.0, afterLength = 0.0;
        for (std::ptrdiff_t j = lo; j < k; ++j)
            beforeLength += std::abs(d[static_cast<std::size_t>(j)]);
        for (std::ptrdiff_t j = k + 1; j <= hi; ++j)
            afterLength += std::abs(d[static_cast<std::size_t>(j)]);
        if (beforeLength <= 0.0 || afterLength <= 0.0)
            continue;
        // Each side's reference must point where the other's does: a turn
        // fitted to one side only says nothing of the slot between.
        std::complex<double> best = out.Reference[at];
        bool found = false;
        for (int g = -LocalTurnSteps; g <= LocalTurnSteps; ++g) {
            const double perSlot = MaxLocalTurn * g / LocalTurnSteps;
            for (std::ptrdiff_t x = -half; x <= half; ++x)
                turn[static_cast<std::size_t>(x + half)] = std::polar(1.0, -perSlot * static_cast<double>(x));
            std::complex<double> before{}, after{};
            for (std::ptrdiff_t j = lo; j < k; ++j)
                before += d[static_cast<std::size_t>(j)] * turn[static_cast<std::size_t>(j - k + half)];
            for (std::ptrdiff_t j = k + 1; j <= hi; ++j)
                after += d[static_cast<std::size_t>(j)] * turn[static_cast<std::size_t>(j - k + half)];
            const std::complex<double> r = before + after;
            if (std::abs(r) <= std::abs(best) || std::abs(before) < SideCoherence * beforeLength ||
                std::abs(after) < SideCoherence * afterLength ||
                std::real(before * std::conj(after)) < SidesAgree * std::abs(before) * std::abs(after))
                continue;
            best = r;
            found = true;
        }
        if (!found)
            continue;
        const double coherence = std::min(1.0, std::abs(best) / (beforeLength + afterLength));
        if (coherence >= out.Coherence[at] + LocalTurnGain) {
            out.Reference[at] = best;
            out.Coherence[at] = coherence;
        }
    }
    return out;
}

}  // namespace qire::morse
