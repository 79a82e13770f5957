/*
 * Turns complex samples into spectrum columns and keeps a running mean of the bin powers. Process
 * gathers samples into a sliding history; after every hop_ of them it windows and transforms that
 * history, reduces the bins to rows and scales these against a slowly moving floor. PeakNear reads
 * only the running mean, so its answer rests on the columns made before the call.
 */
#include "qire/listen/band_power.h"

#include "qire/morse/fftw_planner.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace qire::listen {
namespace {

constexpr int FftSize = 1024;

}  // namespace

// FFTW's planner is not thread-safe, so making and destroying the plan take the shared lock;
// executing needs none. The plan is bound to both buffers, which must outlive it.
struct BandPower::Plan {
    fftwf_complex* in = nullptr;
    fftwf_complex* out = nullptr;
    fftwf_plan plan = nullptr;
    Plan()
    {
        in = fftwf_alloc_complex(FftSize);
        out = fftwf_alloc_complex(FftSize);
        const std::lock_guard lock(morse::FftwPlannerMutex());
        plan = fftwf_plan_dft_1d(FftSize, in, out, FFTW_FORWARD, FFTW_ESTIMATE);
    }
    ~Plan()
    {
        {
            const std::lock_guard lock(morse::FftwPlannerMutex());
            fftwf_destroy_plan(plan);
        }
        fftwf_free(in);
        fftwf_free(out);
    }
};

BandPower::BandPower(int workingRate)
    : plan_(std::make_unique<Plan>()), rate_(workingRate),
      hop_(std::size_t(std::lround(workingRate * ColumnSeconds))), history_(FftSize), window_(FftSize)
{
    // Hann window: 0 at both ends and near 1 in the middle, so a strong tone leaks less into
    // distant bins.
    for (int i = 0; i < FftSize; ++i)
        window_[std::size_t(i)] = float(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (FftSize - 1)));
}

BandPower::~BandPower() = default;

void BandPower::Process(std::span<const std::complex<float>> samples, double pitchHz,
                           std::vector<SpectrumColumn>& out)
{
    while (!samples.empty()) {
        // Takes no more than the column still lacks, so the columns do not depend on how the
        // caller cuts the stream.
        const std::size_t n = std::min(samples.size(), hop_ - sinceColumn_);
        // The newest FftSize samples, oldest first.
        if (n >= history_.size()) {
            std::copy(samples.begin() + std::ptrdiff_t(n - history_.size()), samples.begin() + std::ptrdiff_t(n),
                      history_.begin());
        } else {
            std::move(history_.begin() + std::ptrdiff_t(n), history_.end(), history_.begin());
            std::copy_n(samples.begin(), n, history_.end() - std::ptrdiff_t(n));
        }
        samples = samples.subspan(n);
        sinceColumn_ += n;
        taken_ += n;
        if (sinceColumn_ < hop_)
            break;
        sinceColumn_ = 0;

        for (int i = 0; i < FftSize; ++i) {
            const std::complex<float> v = history_[std::size_t(i)] * window_[std::size_t(i)];
            plan_->in[i][0] = v.real();
            plan_->in[i][1] = v.imag();
        }
        fftwf_execute(plan_->plan);
        // Starting from zero, a steady power of 100 gives 10, 19, then 27.1.
        if (average_.empty())
            average_.assign(FftSize / 2, 0.0);
        for (int bin = 0; bin < FftSize / 2; ++bin)
            average_[std::size_t(bin)] += 0.1 * (double(plan_->out[bin][0]) * plan_->out[bin][0] +
                                                 double(plan_->out[bin][1]) * plan_->out[bin][1] - average_[std::size_t(bin)]);
        // Each row takes the strongest bin within its band.
        std::array<double, SpectrumColumn::Rows> db{};
        const double binHz = double(rate_) / FftSize;
        for (int row = 0; row < SpectrumColumn::Rows; ++row) {
            const double low = SpectrumColumn::LowHz + (SpectrumColumn::HighHz - SpectrumColumn::LowHz) * row / SpectrumColumn::Rows;
            const double high = low + (SpectrumColumn::HighHz - SpectrumColumn::LowHz) / SpectrumColumn::Rows;
            // Keeps the logarithm finite: a row without power reads -200 dB.
            double power = 1e-20;
            // Rounded outwards, so neighbouring rows may share bins and a row narrower than a bin
            // still finds one.
            for (int bin = int(std::floor(low / binHz)); bin <= int(std::ceil(high / binHz)) && bin < FftSize / 2; ++bin)
                power = std::max(power, double(plan_->out[bin][0]) * plan_->out[bin][0] +
                                            double(plan_->out[bin][1]) * plan_->out[bin][1]);
            db[std::size_t(row)] = 10.0 * std::log10(power);
        }
        // The floor: the column's median, followed slowly.
        std::array<double, SpectrumColumn::Rows> sorted = db;
        std::nth_element(sorted.begin(), sorted.begin() + SpectrumColumn::Rows / 2, sorted.end());
        const double median = sorted[SpectrumColumn::Rows / 2];
        // Below -150 dB counts as no floor yet, so after pure silence (-200) it jumps to the
        // median. Otherwise it creeps: -60 becomes -59 for a median of -50.
        floorDb_ = floorDb_ < -150.0 ? median : floorDb_ + 0.1 * (median - floorDb_);

        SpectrumColumn column;
        column.Seconds = double(taken_) / rate_;
        column.PitchHz = pitchHz;
        // The floor itself lands at 21, 3 dB below it at 0 and 32 dB above it at 255. The clamp
        // must precede the cast, which is undefined for values out of range.
        for (int row = 0; row < SpectrumColumn::Rows; ++row)
            column.Level[std::size_t(row)] =
                std::uint8_t(std::clamp((db[std::size_t(row)] - floorDb_ + 3.0) * 255.0 / 35.0, 0.0, 255.0));
        out.push_back(column);
    }
}

double BandPower::PeakNear(double hz, double within) const
{
    if (average_.empty())
        return hz;
    const double binHz = double(rate_) / FftSize;
    // Keeps to bins 1 to 510, so the peak has a neighbour on both sides.
    const int lo = std::max(1, int(std::floor((hz - within) / binHz)));
    const int hi = std::min(FftSize / 2 - 2, int(std::ceil((hz + within) / binHz)));
    if (lo > hi)
        return hz;
    int best = lo;
    for (int bin = lo; bin <= hi; ++bin)
        if (average_[std::size_t(bin)] > average_[std::size_t(best)])
            best = bin;
    // Between the bins, from the peak's neighbours (in dB, as a parabola).
    const double l = std::log(average_[std::size_t(best - 1)] + 1e-30);
    const double c = std::log(average_[std::size_t(best)] + 1e-30);
    const double r = std::log(average_[std::size_t(best + 1)] + 1e-30);
    const double den = l - 2.0 * c + r;
    // Logs of 1, 3, 2 give den -3 and an offset of 1/6, towards the stronger side. A flat or
    // hollow shape gives 0, and the clamp holds a maximum at the band's edge within half a bin.
    const double offset = den < 0.0 ? std::clamp(0.5 * (l - r) / den, -0.5, 0.5) : 0.0;
    return (best + offset) * binHz;
}

}  // namespace qire::listen
