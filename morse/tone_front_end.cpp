// Short-FFT pitch search and tracking (FFTW), mixing (liquid-dsp NCO) and
// decimation to baseband (liquid-dsp FIR decimator).
#include "qire/morse/tone_front_end.h"

#include "qire/morse/fftw_planner.h"

#include <complex>
#include <liquid/liquid.h>
#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <numbers>

namespace qire::morse {

namespace {
constexpr int FftSize = 1024;                 // 7.8 Hz bins at 8 kHz
constexpr int Hop = 256;                      // 32 ms
constexpr int TrackHops = 32;                 // the pitch is measured over 1 s ...
constexpr int Centre = TrackHops / 2;         // ... centred this many hops back
constexpr int RemixHops = 48;                 // a new tone found is also used for the last
                                              // 1.5 s already mixed (the start of a transmission)
constexpr int KeptHops = RemixHops + 1;       // raw samples kept for that, one hop to prime the filter
constexpr int QuickSwitchHops = 16;           // a tone 3 times stronger for 0.5 s in the
constexpr double QuickSwitchRatio = 3.0;      // last second takes over
constexpr double LongTermSeconds = 4.0;       // spectrum that finds a new station
constexpr double SwitchRatio = 4.0;           // a tone this much stronger ...
constexpr int SwitchHops = 32;                // ... for this long takes over
constexpr double MaxStepHz = 3.0;             // per hop: 94 Hz/s
constexpr double TrackAlpha = 0.08;           // alpha-beta tracker of pitch and drift rate
constexpr double TrackBeta = 0.002;
constexpr double LowPassHz = 100.0;
// In a fade or a pause the tone's bands hold only noise, whose loudest band
// would pull the pitch anywhere: when the peak followed is under this many
// times the median band's power, the tracker coasts on its drift (the
// loudest of nine bands of noise summed over a second is about 1.4 times
// the median; a tone at -10 dB in 2500 Hz keyed half the time about 10).
constexpr double CoastRatio = 3.0;
constexpr double CoastDriftKeep = 0.998;      // per hop while coasting: the drift fades over ~15 s
// A band whose weakest hop of the last second holds at least this share of
// its mean power is a steady line (a carrier, a birdie, mains hum): Morse
// keying leaves gaps in every second, and noise alone dips far lower (the
// least of 32 noise powers is about 1/32 of their mean). A steady line is
// never taken for the beacon, however strong; the same share averaged over
// LongTermSeconds keeps a line that blinks off once in a while out too.
constexpr double SteadyShare = 0.25;
// Another tone is a candidate station when its band's long-term power is
// this many times the median band's: the beacon at -6 dB in 2500 Hz,
// keyed half the time, is about 25 times over it, while the loudest of
// ~300 bands of noise averaged over seconds stays under twice.
constexpr double OtherToneRatio = 10.0;
constexpr int OtherToneHops = 2 * TrackHops;  // looked for after 2 s
// The decoder takes any samples it is given: a value that is not a number,
// is beyond this or is denormal counts as 0. Readers set such samples to
// silence and say so before they come here; this keeps every power sum
// finite in float and the filters' state clean should one slip through.
constexpr float MaxInput = 1.0e6f;

float UsableValue(float v)
{
    const float level = std::abs(v);
    return level >= std::numeric_limits<float>::min() && level <= MaxInput ? v : 0.0f;
}

std::complex<float> Usable(std::complex<float> s)
{
    return {UsableValue(s.real()), UsableValue(s.imag())};
}

// The decimator's low-pass, unit gain at 0 Hz. Designing it (a Kaiser
// window of 257 taps at 8 kHz) costs more than a short decode, so it is
// made once per working rate and kept for every decoder after.
std::vector<float> DecimatorTaps(int workingRate, int decimation)
{
    static std::mutex mutex;
    static std::map<int, std::vector<float>> made;
    const std::lock_guard lock(mutex);
    std::vector<float>& h = made[workingRate];
    if (h.empty()) {
        h.resize(static_cast<std::size_t>(16 * decimation + 1));
        liquid_firdes_kaiser(static_cast<unsigned>(h.size()), static_cast<float>(LowPassHz / workingRate), 60.0f,
                             0.0f, h.data());
        float gain = 0.0f;
        for (float v : h)
            gain += v;
        for (float& v : h)
            v /= gain;
    }
    return h;
}

// The strongest band of a spectrum, and the strongest within two bands of
// the tracked one (`at`): a new station shows as the first far above the second.
struct BandPeak {
    std::size_t Strongest = 0;
    double Here = 0.0;
};

// Steady bands (`steady`) take no part.
BandPeak StrongestBand(const std::vector<double>& power, const std::vector<char>& steady, std::ptrdiff_t at)
{
    BandPeak peak;
    double strongest = -1.0;
    for (std::size_t b = 0; b < power.size(); ++b)
        if (!steady[b] && power[b] > strongest) {
            strongest = power[b];
            peak.Strongest = b;
        }
    const auto bands = static_cast<std::ptrdiff_t>(power.size());
    for (std::ptrdiff_t b = std::max<std::ptrdiff_t>(at - 2, 0); b <= std::min<std::ptrdiff_t>(at + 2, bands - 1); ++b)
        if (!steady[static_cast<std::size_t>(b)])
            peak.Here = std::max(peak.Here, power[static_cast<std::size_t>(b)]);
    return peak;
}

// Where between bands a peak lies, in bands from the middle one: the top
// of a parabola through the logarithms of three band powers.
double PeakOffset(double left, double middle, double right)
{
    const double l = std::log(left + 1e-30);
    const double c = std::log(middle + 1e-30);
    const double r = std::log(right + 1e-30);
    const double den = l - 2.0 * c + r;
    return den < 0.0 ? std::clamp(0.5 * (l - r) / den, -0.5, 0.5) : 0.0;
}

// Mixes `count` samples (whole decimator blocks) down from `pitchHz` and
// decimates them.
void MixSamples(nco_crcf nco, firdecim_crcf decimator, const std::complex<float>* samples, std::size_t count,
                double pitchHz, int rate, int decimation, std::vector<std::complex<float>>& baseband,
                std::vector<float>& pitch)
{
    nco_crcf_set_frequency(nco, static_cast<float>(2.0 * std::numbers::pi * pitchHz / rate));
    const std::size_t d = static_cast<std::size_t>(decimation);
    std::vector<std::complex<float>> block(d);
    for (std::size_t i = 0; i + d <= count; i += d) {
        for (std::size_t j = 0; j < d; ++j) {
            nco_crcf_mix_down(nco, samples[i + j], &block[j]);
            nco_crcf_step(nco);
        }
        std::complex<float> out;
        firdecim_crcf_execute(decimator, block.data(), &out);
        baseband.push_back(out);
        pitch.push_back(static_cast<float>(pitchHz));
    }
}
}  // namespace

struct ToneFrontEnd::Impl {
    FrontEndSettings settings;
    double binHz = 0.0;
    fftwf_complex* fftIn = nullptr;
    fftwf_complex* fftOut = nullptr;
    fftwf_plan plan = nullptr;
    std::vector<float> window;
    std::vector<std::complex<float>> analysis;  // the last FftSize samples
    int hopFill = 0;
    std::int64_t hopsAnalysed = 0;
    std::vector<std::complex<float>> pending;   // samples not yet mixed
    std::size_t pendingAt = 0;

    std::vector<int> fftIndex;                  // band bins, by rising frequency
    std::vector<double> binFreq;
    std::vector<float> ring;                    // TrackHops spectra of the band
    std::vector<double> sum;
    std::vector<double> longTerm;
    std::vector<double> steadyShare;            // LongTermSeconds average of least/mean
    std::vector<char> steady;                   // bands holding a steady line now
    std::vector<double> medianScratch;
    bool locked = false;
    double pitch = 0.0;
    double drift = 0.0;                         // Hz per hop
    int switchCount = 0;
    int quickCount = 0;
    bool switched = false;

    nco_crcf nco = nullptr;
    firdecim_crcf decimator = nullptr;
    int decimation = 1;

    ~Impl()
    {
        if (plan) {
            const std::lock_guard lock(FftwPlannerMutex());
            fftwf_destroy_plan(plan);
        }
        fftwf_free(fftIn);
        fftwf_free(fftOut);
        if (nco)
            nco_crcf_destroy(nco);
        if (decimator)
            firdecim_crcf_destroy(decimator);
    }
};

ToneFrontEnd::ToneFrontEnd(const FrontEndSettings& settings) : impl_(std::make_unique<Impl>())
{
    Impl& m = *impl_;
    m.settings = settings;
    m.binHz = static_cast<double>(settings.WorkingRate) / FftSize;
    m.fftIn = fftwf_alloc_complex(FftSize);
    m.fftOut = fftwf_alloc_complex(FftSize);
    {
        const std::lock_guard lock(FftwPlannerMutex());
        m.plan = fftwf_plan_dft_1d(FftSize, m.fftIn, m.fftOut, FFTW_FORWARD, FFTW_ESTIMATE);
    }
    m.window.resize(FftSize);
    for (int i = 0; i < FftSize; ++i)
        m.window[static_cast<std::size_t>(i)] =
            static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / FftSize));
    m.analysis.assign(FftSize, {});

    double lo = settings.MinPitchHz;
    double hi = settings.MaxPitchHz;
    if (settings.IQ) {
        hi = 0.45 * settings.WorkingRate;
        lo = -hi;
    }
    for (int k = -FftSize / 2; k < FftSize / 2; ++k) {
        const double f = k * m.binHz;
        if (f < lo || f > hi || (settings.IQ && std::abs(f) < 40.0))
            continue;
        m.fftIndex.push_back(k < 0 ? k + FftSize : k);
        m.binFreq.push_back(f);
    }
    m.ring.assign(m.fftIndex.size() * TrackHops, 0.0f);
    m.sum.assign(m.fftIndex.size(), 0.0);
    m.longTerm.assign(m.fftIndex.size(), 0.0);
    m.steadyShare.assign(m.fftIndex.size(), 0.0);
    m.steady.assign(m.fftIndex.size(), 0);
    if (settings.PitchHz || settings.FollowHz) {
        m.pitch = settings.PitchHz ? *settings.PitchHz : *settings.FollowHz;
        m.locked = true;
    }

    m.nco = nco_crcf_create(LIQUID_NCO);
    m.decimation = std::max(1, settings.WorkingRate / BasebandRate);
    std::vector<float> h = DecimatorTaps(settings.WorkingRate, m.decimation);
    m.decimator = firdecim_crcf_create(static_cast<unsigned>(m.decimation), h.data(), static_cast<unsigned>(h.size()));
}

ToneFrontEnd::~ToneFrontEnd() = default;

std::size_t ToneFrontEnd::Push(std::span<const std::complex<float>> samples,
                              std::vector<std::complex<float>>& baseband, std::vector<float>& pitch)
{
    Impl& m = *impl_;
    const std::size_t given = baseband.size();
    std::size_t replaced = 0;
    for (std::size_t i = 0; i < samples.size();) {
        const std::size_t n = std::min<std::size_t>(samples.size() - i, static_cast<std::size_t>(Hop - m.hopFill));
        // Slide the analysis window and keep the samples for mixing.
        auto window = m.analysis.end() - Hop + m.hopFill;
        for (std::size_t j = i; j < i + n; ++j) {
            const std::complex<float> s = Usable(samples[j]);
            *window++ = s;
            m.pending.push_back(s);
        }
        m.hopFill += static_cast<int>(n);
        i += n;
        if (m.hopFill < Hop)
            continue;
        AnalyseHop();
        std::rotate(m.analysis.begin(), m.analysis.begin() + Hop, m.analysis.end());
        m.hopFill = 0;
        // The estimate is for the hop at the middle of the tracking window,
        // which is mixed with it; after a change of station the hops mixed
        // just before are mixed again with the new pitch.
        if (m.hopsAnalysed > Centre) {
            const double f = TrackPitch();
            if (m.switched) {
                const std::size_t redo = Remix(f, baseband, pitch, given);
                replaced += redo;
            }
            m.switched = false;
            MixHop(f, baseband, pitch);
        }
    }
    return replaced;
}

void ToneFrontEnd::Flush(std::vector<std::complex<float>>& baseband, std::vector<float>& pitch)
{
    Impl& m = *impl_;
    const double f = m.locked ? m.pitch : TrackPitch();
    while (m.pending.size() - m.pendingAt >= static_cast<std::size_t>(Hop))
        MixHop(f, baseband, pitch);
    // The last partial hop, padded to whole decimator blocks.
    const std::size_t rest = m.pending.size() - m.pendingAt;
    if (rest > 0) {
        const std::size_t d = static_cast<std::size_t>(m.decimation);
        m.pending.resize(m.pendingAt + (rest + d - 1) / d * d, {});
        MixHop(f, baseband, pitch);
    }
}

void ToneFrontEnd::Preview(std::vector<std::complex<float>>& baseband, std::vector<float>& pitch) const
{
    const Impl& m = *impl_;
    if (!m.locked)
        return;
    nco_crcf nco = nco_crcf_copy(m.nco);
    firdecim_crcf decimator = firdecim_crcf_copy(m.decimator);
    const std::size_t d = static_cast<std::size_t>(m.decimation);
    std::size_t at = m.pendingAt;
    // Hop j after the last one mixed: the pitch the tracker predicts for it.
    for (int j = 1; at + d <= m.pending.size(); ++j) {
        const std::size_t count = std::min<std::size_t>(Hop, m.pending.size() - at) / d * d;
        MixSamples(nco, decimator, m.pending.data() + at, count, m.pitch + j * m.drift, m.settings.WorkingRate,
                   m.decimation, baseband, pitch);
        at += count;
    }
    nco_crcf_destroy(nco);
    firdecim_crcf_destroy(decimator);
}

void ToneFrontEnd::AnalyseHop()
{
    Impl& m = *impl_;
    for (int i = 0; i < FftSize; ++i) {
        const std::complex<float> x = m.analysis[static_cast<std::size_t>(i)] * m.window[static_cast<std::size_t>(i)];
        m.fftIn[i][0] = x.real();
        m.fftIn[i][1] = x.imag();
    }
    fftwf_execute(m.plan);
    const std::size_t bands = m.fftIndex.size();
    float* slot = m.ring.data() + static_cast<std::size_t>(m.hopsAnalysed % TrackHops) * bands;
    const double alpha = Hop / (LongTermSeconds * m.settings.WorkingRate);
    for (std::size_t b = 0; b < bands; ++b) {
        const int k = m.fftIndex[b];
        const float p = m.fftOut[k][0] * m.fftOut[k][0] + m.fftOut[k][1] * m.fftOut[k][1];
        m.sum[b] += static_cast<double>(p) - static_cast<double>(slot[b]);
        slot[b] = p;
        m.longTerm[b] += alpha * (p - m.longTerm[b]);
    }
    ++m.hopsAnalysed;
}

// The pitch at the middle of the last second of spectra.
double ToneFrontEnd::TrackPitch()
{
    Impl& m = *impl_;
    if (m.settings.PitchHz || m.binFreq.empty())
        return m.pitch;
    MarkSteadyBands();
    const auto bands = static_cast<std::ptrdiff_t>(m.sum.size());
    // The strongest band in [lo, hi] that is not steady (any band when all are).
    auto peakAround = [&](std::ptrdiff_t lo, std::ptrdiff_t hi) {
        lo = std::max<std::ptrdiff_t>(lo, 0);
        hi = std::min<std::ptrdiff_t>(hi, bands - 1);
        std::ptrdiff_t best = -1;
        for (std::ptrdiff_t b = lo; b <= hi; ++b)
            if (!m.steady[static_cast<std::size_t>(b)] &&
                (best < 0 || m.sum[static_cast<std::size_t>(b)] > m.sum[static_cast<std::size_t>(best)]))
                best = b;
        if (best < 0) {
            best = lo;
            for (std::ptrdiff_t b = lo; b <= hi; ++b)
                if (m.sum[static_cast<std::size_t>(b)] > m.sum[static_cast<std::size_t>(best)])
                    best = b;
        }
        double offset = 0.0;
        if (best > 0 && best < bands - 1) {
            const auto b = static_cast<std::size_t>(best);
            offset = PeakOffset(m.sum[b - 1], m.sum[b], m.sum[b + 1]);
        }
        return TonePeak{m.binFreq[static_cast<std::size_t>(best)] + offset * m.binHz,
                        m.sum[static_cast<std::size_t>(best)]};
    };
    auto binOf = [&](double f) {
        const auto it = std::lower_bound(m.binFreq.begin(), m.binFreq.end(), f);
        return std::clamp<std::ptrdiff_t>(it - m.binFreq.begin(), 0, bands - 1);
    };
    if (!m.locked) {
        m.pitch = peakAround(0, bands - 1).Hz;
        m.locked = true;
        m.switched = true;
        return m.pitch;
    }
    const std::ptrdiff_t at = binOf(m.pitch);
    const TonePeak measured = std::abs(m.drift) * TrackHops < m.binHz ? peakAround(at - 4, at + 4) : DechirpedPeak(at);
    const double predicted = m.pitch + m.drift;
    m.medianScratch.assign(m.sum.begin(), m.sum.end());
    const auto middle = m.medianScratch.begin() + static_cast<std::ptrdiff_t>(m.medianScratch.size() / 2);
    std::nth_element(m.medianScratch.begin(), middle, m.medianScratch.end());
    if (measured.Power < CoastRatio * *middle) {
        m.drift *= CoastDriftKeep;
        m.pitch = std::clamp(predicted, m.binFreq.front(), m.binFreq.back());
    } else {
        // Alpha-beta: the drift rate is followed too, so a steady Doppler
        // slope leaves no lag.
        const double error = std::clamp(measured.Hz - predicted, -4.0 * m.binHz, 4.0 * m.binHz);
        m.drift = std::clamp(m.drift + TrackBeta * error, -MaxStepHz, MaxStepHz);
        m.pitch = predicted + TrackAlpha * error;
    }
    if (m.settings.FollowHz)
        return m.pitch;

    // A much stronger tone elsewhere for a while: the station changed.
    const BandPeak longTerm = StrongestBand(m.longTerm, m.steady, at);
    std::size_t strongest = longTerm.Strongest;
    m.switchCount = m.longTerm[strongest] > SwitchRatio * longTerm.Here ? m.switchCount + 1 : 0;
    // The same over the last second only, for a tone that just appeared.
    const BandPeak lastSecond = StrongestBand(m.sum, m.steady, at);
    m.quickCount = m.sum[lastSecond.Strongest] > QuickSwitchRatio * lastSecond.Here ? m.quickCount + 1 : 0;
    if (m.quickCount >= QuickSwitchHops) {
        strongest = lastSecond.Strongest;
        m.switchCount = SwitchHops;
    }
    if (m.switchCount >= SwitchHops) {
        m.pitch =
            peakAround(static_cast<std::ptrdiff_t>(strongest) - 2, static_cast<std::ptrdiff_t>(strongest) + 2).Hz;
        m.drift = 0.0;
        m.switchCount = m.quickCount = 0;
        m.switched = true;
    }
    return m.pitch;
}

// The tone's pitch at the middle of the last second, measured on the
// spectra shifted back by the drift followed: a pass's Doppler of tens of
// hertz a second smears a second's sum over many bands, and its peak
// there is the noise's as much as the tone's.
ToneFrontEnd::TonePeak ToneFrontEnd::DechirpedPeak(std::ptrdiff_t at) const
{
    const Impl& m = *impl_;
    const auto bands = static_cast<std::ptrdiff_t>(m.sum.size());
    const int hops = static_cast<int>(std::min<std::int64_t>(m.hopsAnalysed, TrackHops));
    constexpr std::ptrdiff_t Reach = 4;
    std::array<double, 2 * Reach + 1> aligned{};
    for (int age = 0; age < hops; ++age) {
        const std::int64_t hop = m.hopsAnalysed - 1 - age;
        const float* spectrum = m.ring.data() + static_cast<std::size_t>(hop % TrackHops) * m.sum.size();
        // This hop's tone lies this many bands from the middle hop's.
        const double shift = (Centre - age) * m.drift / m.binHz;
        const auto whole = static_cast<std::ptrdiff_t>(std::floor(shift));
        const double part = shift - static_cast<double>(whole);
        for (std::ptrdiff_t k = -Reach; k <= Reach; ++k) {
            const std::ptrdiff_t b = at + k + whole;
            if (b < 0 || b + 1 >= bands)
                continue;
            aligned[static_cast<std::size_t>(k + Reach)] +=
                (1.0 - part) * spectrum[static_cast<std::size_t>(b)] + part * spectrum[static_cast<std::size_t>(b + 1)];
        }
    }
    std::size_t best = 0;
    for (std::size_t k = 1; k < aligned.size(); ++k)
        if (aligned[k] > aligned[best])
            best = k;
    const double offset =
        best > 0 && best + 1 < aligned.size() ? PeakOffset(aligned[best - 1], aligned[best], aligned[best + 1]) : 0.0;
    const std::ptrdiff_t band =
        std::clamp<std::ptrdiff_t>(at + static_cast<std::ptrdiff_t>(best) - Reach, 0, bands - 1);
    return {m.binFreq[static_cast<std::size_t>(band)] + offset * m.binHz, aligned[best]};
}

std::vector<double> ToneFrontEnd::OtherTones(double apartHz) const
{
    const Impl& m = *impl_;
    std::vector<double> tones;
    if (m.hopsAnalysed < OtherToneHops || m.longTerm.size() < 5)
        return tones;
    std::vector<double> sorted = m.longTerm;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const double floor = OtherToneRatio * sorted[sorted.size() / 2];
    // Peaks over the bar: the strongest of the five bands around them.
    std::vector<std::size_t> peaks;
    for (std::size_t b = 2; b + 2 < m.longTerm.size(); ++b) {
        const double p = m.longTerm[b];
        if (m.steady[b] || p < floor)
            continue;
        bool top = true;
        for (std::size_t k = b - 2; k <= b + 2 && top; ++k)
            top = k == b || m.longTerm[k] < p || (m.longTerm[k] == p && k > b);
        if (top)
            peaks.push_back(b);
    }
    std::sort(peaks.begin(), peaks.end(), [&](std::size_t a, std::size_t b) { return m.longTerm[a] > m.longTerm[b]; });
    for (const std::size_t b : peaks) {
        const double f =
            m.binFreq[b] + PeakOffset(m.longTerm[b - 1], m.longTerm[b], m.longTerm[b + 1]) * m.binHz;
        bool apart = !m.locked || std::abs(f - m.pitch) >= apartHz;
        for (const double t : tones)
            apart = apart && std::abs(f - t) >= apartHz;
        if (apart)
            tones.push_back(f);
    }
    return tones;
}

// Marks the bands that hold a steady line: their weakest hop of the last
// second is close to their mean, now or on average over a few seconds.
void ToneFrontEnd::MarkSteadyBands()
{
    Impl& m = *impl_;
    const std::size_t bands = m.sum.size();
    const int hops = static_cast<int>(std::min<std::int64_t>(m.hopsAnalysed, TrackHops));
    if (hops < TrackHops / 2)
        return;
    const double alpha = Hop / (LongTermSeconds * m.settings.WorkingRate);
    for (std::size_t b = 0; b < bands; ++b) {
        float least = m.ring[b];
        for (int h = 1; h < hops; ++h)
            least = std::min(least, m.ring[static_cast<std::size_t>(h) * bands + b]);
        const double mean = m.sum[b] / hops;
        const double share = mean > 0.0 ? least / mean : 0.0;
        m.steadyShare[b] += alpha * (share - m.steadyShare[b]);
        m.steady[b] = share >= SteadyShare || m.steadyShare[b] >= SteadyShare;
    }
}

void ToneFrontEnd::MixHop(double pitchHz, std::vector<std::complex<float>>& baseband, std::vector<float>& pitch)
{
    Impl& m = *impl_;
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(Hop), m.pending.size() - m.pendingAt);
    MixSamples(m.nco, m.decimator, m.pending.data() + m.pendingAt, count, pitchHz, m.settings.WorkingRate,
               m.decimation, baseband, pitch);
    m.pendingAt += count;
    // Raw samples are kept for KeptHops behind the mixing, for a new station.
    const std::size_t keep = static_cast<std::size_t>(KeptHops * Hop);
    if (m.pendingAt > keep + 16 * static_cast<std::size_t>(Hop)) {
        m.pending.erase(m.pending.begin(), m.pending.begin() + static_cast<std::ptrdiff_t>(m.pendingAt - keep));
        m.pendingAt = keep;
    }
}

// Mixes the last RemixHops hops again with a new station's pitch: drops
// what this call of Push gave out of them (from `given` on) and returns how
// many of them earlier calls gave out.
std::size_t ToneFrontEnd::Remix(double pitchHz, std::vector<std::complex<float>>& baseband, std::vector<float>& pitch,
                                std::size_t given)
{
    Impl& m = *impl_;
    const std::size_t hop = static_cast<std::size_t>(Hop);
    const std::size_t mixed = m.pendingAt / hop;
    if (mixed < 2)
        return 0;
    const std::size_t hops = std::min<std::size_t>(RemixHops, mixed - 1);
    const std::size_t outputs = hops * (hop / static_cast<std::size_t>(m.decimation));
    const std::size_t here = std::min(outputs, baseband.size() - given);
    baseband.resize(baseband.size() - here);
    pitch.resize(pitch.size() - here);
    // The filter restarts one hop earlier, on samples whose output is dropped.
    m.pendingAt -= (hops + 1) * hop;
    firdecim_crcf_reset(m.decimator);
    std::vector<std::complex<float>> primeBaseband;
    std::vector<float> primePitch;
    MixSamples(m.nco, m.decimator, m.pending.data() + m.pendingAt, hop, pitchHz, m.settings.WorkingRate,
               m.decimation, primeBaseband, primePitch);
    m.pendingAt += hop;
    for (std::size_t h = 0; h < hops; ++h)
        MixHop(pitchHz, baseband, pitch);
    return outputs - here;
}

}  // namespace qire::morse
