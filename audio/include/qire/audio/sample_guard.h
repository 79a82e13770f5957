// The first look at samples as they are read, before any resampler or
// filter sees them. Samples that are not numbers (NaN, ±Inf: broken writers,
// SDR programs that divide by zero) and samples far beyond full scale become
// silence, because one of them in a filter's state spoils everything after
// it; denormals become 0, because they slow every filter down. What was
// replaced is counted with where it was, and the level, clipping and
// silence are measured on the way, so that a caller can say what the
// recording held.
#pragma once

#include <complex>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qire::audio {

// Samples of one kind that were set to silence, and where.
struct ReplacedSamples {
    struct Place {
        double Seconds = 0.0;     // where the first of them was
        std::uint64_t Count = 0;  // how many from there on
    };
    // The first places are kept; the rest are only counted.
    static constexpr std::size_t KeptPlaces = 3;

    std::uint64_t Count = 0;
    std::vector<Place> Places;
    std::uint64_t MorePlaces = 0;
};

struct SampleReport {
    std::uint64_t Frames = 0;     // sample frames seen (all channels of one instant)
    std::uint64_t Values = 0;     // single values seen (frames times channels)
    ReplacedSamples NotNumbers;   // NaN, +Inf, -Inf
    ReplacedSamples OutOfRange;   // finite, beyond OutOfRangeLevel
    std::uint64_t Clipped = 0;    // values held flat at full scale
    float Peak = 0.0f;            // largest magnitude kept

    bool Silent() const { return Peak == 0.0f; }
};

class SampleGuard {
public:
    // Beyond this (60 dB over full scale) a value is no sound but a fault.
    static constexpr float OutOfRangeLevel = 1000.0f;
    // A value at least this loud (full scale is 1) that the one before it
    // equals is taken as clipped: a converter or writer held it flat there.
    static constexpr float ClippedLevel = 0.98f;
    // Bad samples closer than this to the last one belong to its place.
    static constexpr double PlaceGapSeconds = 0.5;

    SampleGuard(int sampleRate, int channels);

    // Cleans interleaved frames in place (`channels` values a frame).
    void Clean(std::span<float> interleaved);
    // Cleans complex samples in place (real audio in the real part, or I/Q).
    void Clean(std::span<std::complex<float>> samples);

    const SampleReport& Report() const { return report_; }

private:
    float Take(float value, std::size_t channel);
    void Note(ReplacedSamples& kind, double& lastBad);

    int sampleRate_;
    std::size_t channels_;
    SampleReport report_;
    std::vector<float> previous_;  // last value of each channel, for clipping
    std::vector<bool> previousClipped_;
    double lastNotNumber_ = -1.0;
    double lastOutOfRange_ = -1.0;
};

// What was set to silence, in a sentence per kind ("12 samples at 37.2 s
// were not numbers and were set to silence"), joined by "; ". Empty when
// nothing was replaced.
std::string ReplacedSamplesText(const SampleReport& report);

}  // namespace qire::audio
