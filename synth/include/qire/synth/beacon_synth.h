// Beacon text to audio: keyed tone at a given speed and pitch, white noise
// at a given SNR (key-down tone power over noise power in 2500 Hz), a
// Doppler-like pitch drift and sinusoidal fading. Deterministic from the
// seed. Renders block by block, so a long pass needs no big buffer.
#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <string_view>
#include <vector>

namespace qire::synth {

struct ToneSettings {
    double Wpm = 22.0;
    double PitchHz = 700.0;       // at the middle of the drift curve
    int SampleRate = 8000;
    double SnrDb = 0.0;           // key-down power (averaged over fading) / noise in 2500 Hz
    bool Noise = true;            // false: the clean tone only
    double DriftHz = 0.0;         // total pitch change over the recording
    double DriftMaxRateHzPerS = 0.0;  // steepest slope of the S-curve; 0: linear
    double FadeDepthDb = 0.0;     // peak-to-trough of the fading
    double FadeRateHz = 0.1;
    double LeadSeconds = 1.0;     // noise before the first sign
    double TailSeconds = 1.0;     // noise after the last sign
    bool IQ = false;              // complex baseband: two channels, I and Q
    double NoiseRms = 0.1;        // per channel, sets the output level
    std::uint64_t Seed = 1;
};

class BeaconSynth {
public:
    BeaconSynth(std::string_view text, const ToneSettings& settings);

    // Frames (samples per channel) of the whole recording.
    std::int64_t TotalFrames() const { return total_; }
    int Channels() const { return settings_.IQ ? 2 : 1; }
    int SampleRate() const { return settings_.SampleRate; }

    // Writes the next frames (interleaved I, Q when IQ) into `out`; returns
    // how many frames were written, 0 at the end.
    std::size_t Render(std::span<float> out);

    // Pitch (Hz) and fading gain (linear amplitude) at a time in seconds.
    double PitchAt(double seconds) const;
    double FadeGainAt(double seconds) const;
    // Time in seconds at which dot slot `slot` of the text starts.
    double SlotStart(std::size_t slot) const { return settings_.LeadSeconds + static_cast<double>(slot) * dot_; }
    double DotSeconds() const { return dot_; }

private:
    double KeyEnvelope(double seconds) const;

    ToneSettings settings_;
    std::vector<bool> slots_;
    double dot_ = 0.0;
    double toneAmplitude_ = 0.0;
    double duration_ = 0.0;
    std::int64_t total_ = 0;
    std::int64_t at_ = 0;
    double phase_ = 0.0;
    std::mt19937_64 random_;
    std::normal_distribution<double> gauss_{0.0, 1.0};
};

// The whole recording in memory (for small fixtures).
std::vector<float> RenderAll(std::string_view text, const ToneSettings& settings);

}  // namespace qire::synth
