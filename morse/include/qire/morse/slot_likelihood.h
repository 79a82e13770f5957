// Soft decisions for one dot slot: the log-likelihood ratio of "key down"
// against "key up" for a slot energy, non-coherent (unknown carrier phase),
// or against the phase of the slots around it.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>

namespace qire::morse {

// log I0(x), the modified Bessel function of order 0, to about 1e-3.
inline double LogBesselI0(double x)
{
    if (x < 3.0) {
        const double q = x * x / 4.0;
        // I0(x) = sum (x²/4)^k / (k!)²
        double term = 1.0;
        double sum = 1.0;
        for (int k = 1; k < 8; ++k) {
            term *= q / (k * k);
            sum += term;
        }
        return std::log(sum);
    }
    const double r = 1.0 / x;
    return x - 0.5 * std::log(2.0 * 3.141592653589793 * x) + std::log1p(r * (0.125 + r * (0.0703125 + r * 0.0732421875)));
}

// `u` is the slot energy over the mean noise energy of a slot, `snr` the
// key-down signal energy of a slot over the same (E/N0 of a dot).
inline double KeyDownLlr(double u, double snr)
{
    return -snr + LogBesselI0(2.0 * std::sqrt(u * snr));
}

// The same for a slot whose carrier phase is known only from the slots
// around it: `reference` is the sum of their complex sums and `z` the
// slot's own, all in units of the noise's RMS per slot and turned to a common
// phase. The carrier's phase, uniform before, is weighed by the reference;
// a long reference makes the test nearly coherent (half the noise), a
// short one leaves it as `KeyDownLlr`.
inline double ReferencedKeyDownLlr(std::complex<double> z, std::complex<double> reference, double snr)
{
    const double a = 2.0 * std::sqrt(snr);
    return LogBesselI0(a * std::abs(reference + z)) - LogBesselI0(a * std::abs(reference)) - snr;
}

// log(e^a + e^b) without overflow.
inline double LogAddExp(double a, double b)
{
    return std::max(a, b) + std::log1p(std::exp(-std::abs(a - b)));
}

// log((1 + e^llr) / 2): a slot that may be either, with even odds.
inline double EitherLlr(double llr)
{
    return (llr > 30.0 ? llr : std::log1p(std::exp(llr))) - 0.6931471805599453;
}

}  // namespace qire::morse
