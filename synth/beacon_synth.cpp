// Keyed tone, drift, fading and noise, sample by sample.
#include "qire/synth/beacon_synth.h"

#include "qire/morse/morse_alphabet.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qire::synth {

namespace {
// Turns text into keyed tone samples with noise. The constructor fixes the dot length, the
// recording length and the tone amplitude; Render then computes each sample from its time,
// combining PitchAt, KeyEnvelope and FadeGainAt. Position, phase and random generator live in the
// object, so successive Render calls continue one recording and the block size does not alter the
// samples.
constexpr double EdgeSeconds = 0.004;  // raised-cosine key edges, against clicks
constexpr double SnrBandwidthHz = 2500.0;
}

BeaconSynth::BeaconSynth(std::string_view text, const ToneSettings& settings)
    : settings_(settings), slots_(morse::KeyText(text)), random_(settings.Seed)
{
    dot_ = 1.2 / settings_.Wpm;
    duration_ = settings_.LeadSeconds + static_cast<double>(slots_.size()) * dot_ + settings_.TailSeconds;
    total_ = static_cast<std::int64_t>(std::ceil(duration_ * settings_.SampleRate));
    // Noise power in 2500 Hz: a real channel spreads its variance over fs/2,
    // a complex one over fs.
    const double band = settings_.IQ ? settings_.SampleRate : settings_.SampleRate / 2.0;
    const double noiseVariance = settings_.IQ ? 2.0 * settings_.NoiseRms * settings_.NoiseRms
                                              : settings_.NoiseRms * settings_.NoiseRms;
    const double noiseIn2500 = noiseVariance * SnrBandwidthHz / band;
    // With the default settings, a noise variance of 0.01 over 4000 Hz leaves 0.00625 in 2500 Hz;
    // at 0 dB the tone has that power and an amplitude of sqrt(0.0125) = 0.112. Noise off does not
    // change this, so the clean tone keeps the same level.
    const double tonePower = noiseIn2500 * std::pow(10.0, settings_.SnrDb / 10.0);
    // A real tone a·sin has power a²/2, a complex one a².
    toneAmplitude_ = settings_.IQ ? std::sqrt(tonePower) : std::sqrt(2.0 * tonePower);
    if (settings_.FadeDepthDb > 0.0) {
        // Fading is normalised to unit mean power, so the SNR holds on average.
        double mean = 0.0;
        constexpr int Steps = 1000;
        for (int i = 0; i < Steps; ++i) {
            // g is a power gain in dB, hence the division by 10 here and by 20 in FadeGainAt,
            // which returns an amplitude. Both must follow the same curve, or the average SNR
            // shifts.
            const double g = -0.5 * settings_.FadeDepthDb * std::cos(2.0 * std::numbers::pi * i / Steps);
            mean += std::pow(10.0, g / 10.0);
        }
        toneAmplitude_ /= std::sqrt(mean / Steps);
    }
}

double BeaconSynth::PitchAt(double seconds) const
{
    const double d = settings_.DriftHz;
    if (d == 0.0)
        return settings_.PitchHz;
    const double middle = duration_ / 2.0;
    if (settings_.DriftMaxRateHzPerS <= 0.0)
        return settings_.PitchHz + d * (seconds - middle) / duration_;
    // Doppler of a pass: f0 + d/2 · tanh((t - tca) / tau), steepest at tca.
    const double tau = d / (2.0 * settings_.DriftMaxRateHzPerS);
    // The slope at the middle is (d / 2) / tau: for d = 200 Hz and a limit of 10 Hz/s, tau is 10 s
    // and the slope 100 / 10 = 10 Hz/s.
    return settings_.PitchHz + 0.5 * d * std::tanh((seconds - middle) / tau);
}

double BeaconSynth::FadeGainAt(double seconds) const
{
    if (settings_.FadeDepthDb <= 0.0)
        return 1.0;
    const double db = -0.5 * settings_.FadeDepthDb * std::cos(2.0 * std::numbers::pi * settings_.FadeRateHz * seconds);
    return std::pow(10.0, db / 20.0);
}

double BeaconSynth::KeyEnvelope(double seconds) const
{
    const double x = (seconds - settings_.LeadSeconds) / dot_;
    if (x < -1.0 || slots_.empty())
        return 0.0;
    const auto slot = static_cast<std::int64_t>(std::floor(x));
    // Slots outside the text count as key-up, so an element in the first slot still gets a rising
    // edge and one in the last slot falls into the tail.
    auto on = [&](std::int64_t s) {
        return s >= 0 && s < static_cast<std::int64_t>(slots_.size()) && slots_[static_cast<std::size_t>(s)];
    };
    if (!on(slot)) {
        // The falling edge of the previous slot's element reaches into this one.
        const double since = (x - static_cast<double>(slot)) * dot_;
        if (on(slot - 1) && since < EdgeSeconds)
            return 0.5 * (1.0 + std::cos(std::numbers::pi * since / EdgeSeconds));
        return 0.0;
    }
    const double into = (x - static_cast<double>(slot)) * dot_;
    // Only a slot that follows key-up rises, so consecutive keyed slots join without a dip. The
    // edge passes 0.5 after 2 ms.
    if (!on(slot - 1) && into < EdgeSeconds)
        return 0.5 * (1.0 - std::cos(std::numbers::pi * into / EdgeSeconds));
    return 1.0;
}

std::size_t BeaconSynth::Render(std::span<float> out)
{
    const std::size_t channels = settings_.IQ ? 2 : 1;
    // This reaches 0 once total_ frames are out; an odd spare float in an IQ buffer stays
    // unwritten.
    const std::size_t frames = std::min<std::int64_t>(static_cast<std::int64_t>(out.size() / channels), total_ - at_);
    const double rate = settings_.SampleRate;
    for (std::size_t i = 0; i < frames; ++i, ++at_) {
        const double t = static_cast<double>(at_) / rate;
        // Summing phase steps keeps the wave continuous while the pitch drifts, and the phase runs
        // on while the key is up.
        phase_ += 2.0 * std::numbers::pi * PitchAt(t) / rate;
        if (phase_ > 2.0 * std::numbers::pi)
            phase_ -= 2.0 * std::numbers::pi;
        const double envelope = KeyEnvelope(t);
        const double a = envelope > 0.0 ? toneAmplitude_ * envelope * FadeGainAt(t) : 0.0;
        const double nI = settings_.Noise ? settings_.NoiseRms * gauss_(random_) : 0.0;
        if (channels == 2) {
            const double nQ = settings_.Noise ? settings_.NoiseRms * gauss_(random_) : 0.0;
            out[2 * i] = static_cast<float>(a * std::cos(phase_) + nI);
            out[2 * i + 1] = static_cast<float>(a * std::sin(phase_) + nQ);
        } else {
            out[i] = static_cast<float>(a * std::sin(phase_) + nI);
        }
    }
    return frames;
}

std::vector<float> RenderAll(std::string_view text, const ToneSettings& settings)
{
    BeaconSynth synth(text, settings);
    std::vector<float> samples(static_cast<std::size_t>(synth.TotalFrames()) * static_cast<std::size_t>(synth.Channels()));
    synth.Render(samples);
    return samples;
}

}  // namespace qire::synth
