/*
 * Cleans samples in place and keeps a running report of what they held. Both Clean overloads pass
 * values one at a time through Take, which replaces bad ones, updates peak and clipping, and calls
 * Note to group replacements into places. Time comes from the count of finished frames, so blocks
 * must arrive in order and a guard serves a single stream. ReplacedSamplesText then turns the
 * report into sentences.
 */
#include "qire/audio/sample_guard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qire::audio {

// Both arguments are raised to at least 1, because the rate is a divisor in Note and the channel
// count one in Clean.
SampleGuard::SampleGuard(int sampleRate, int channels)
    : sampleRate_(std::max(1, sampleRate)), channels_(static_cast<std::size_t>(std::max(1, channels))),
      previous_(channels_, 0.0f), previousClipped_(channels_, false)
{
}

void SampleGuard::Note(ReplacedSamples& kind, double& lastBad)
{
    // The frame count rises only after a frame's last channel, so bad values in different channels
    // of one frame get the same time.
    const double seconds = static_cast<double>(report_.Frames) / sampleRate_;
    // The gap is measured from the last bad sample, not from the start of the place, so a long run
    // stays one place. At 8000 Hz, bad samples 3999 frames apart share a place; at 4000 frames
    // (0.5 s) a new one begins.
    const bool samePlace = lastBad >= 0.0 && seconds - lastBad < PlaceGapSeconds;
    if (!samePlace) {
        if (kind.Places.size() < ReplacedSamples::KeptPlaces)
            kind.Places.push_back({seconds, 0});
        else
            ++kind.MorePlaces;
    }
    // Once places are only counted, the place going on is one of them.
    if (kind.MorePlaces == 0)
        ++kind.Places.back().Count;
    // The total includes samples in places beyond the kept three, so it can exceed the sum of the
    // listed counts.
    ++kind.Count;
    lastBad = seconds;
}

float SampleGuard::Take(float value, std::size_t channel)
{
    ++report_.Values;
    // Tested first, since NaN fails every comparison and would slip past the range test, while
    // infinity would be counted as out of range.
    if (!std::isfinite(value)) {
        Note(report_.NotNumbers, lastNotNumber_);
        value = 0.0f;
    } else if (std::abs(value) > OutOfRangeLevel) {
        Note(report_.OutOfRange, lastOutOfRange_);
        value = 0.0f;
    } else if (std::fpclassify(value) == FP_SUBNORMAL) {
        // Not counted as replaced: the change is far too small to hear.
        value = 0.0f;
    }
    // Measured after replacement, so a bad value never sets the peak.
    const float level = std::abs(value);
    report_.Peak = std::max(report_.Peak, level);
    // A run of equal values at full scale: each of them is clipped.
    if (level >= ClippedLevel && value == previous_[channel]) {
        // The second equal value also counts the first, which could not be recognised alone: 1.0,
        // 1.0, 1.0 adds 2, then 1. A lone peak adds nothing, and a change of sign ends the run.
        report_.Clipped += previousClipped_[channel] ? 1 : 2;
        previousClipped_[channel] = true;
    } else {
        previousClipped_[channel] = false;
    }
    previous_[channel] = value;
    return value;
}

void SampleGuard::Clean(std::span<float> interleaved)
{
    for (std::size_t i = 0; i < interleaved.size(); ++i) {
        // Counting starts at channel 0 in every call, so a block must begin at a frame's first
        // channel and hold whole frames.
        const std::size_t channel = i % channels_;
        interleaved[i] = Take(interleaved[i], channel);
        if (channel + 1 == channels_)
            ++report_.Frames;
    }
}

void SampleGuard::Clean(std::span<std::complex<float>> samples)
{
    for (std::complex<float>& s : samples) {
        const float real = Take(s.real(), 0);
        // Real audio has no imaginary part to count; a stray one is cleaned all the same.
        float imag = s.imag();
        if (channels_ > 1)
            imag = Take(imag, 1);
        else if (!std::isfinite(imag) || std::abs(imag) > OutOfRangeLevel)
            imag = 0.0f;
        s = {real, imag};
        ++report_.Frames;
    }
}

namespace {

std::string Seconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

// "12 samples at 37.2 s were not numbers and were set to silence", or for
// several places "15 samples were not numbers and were set to silence: 12
// at 37.2 s, 3 at 80.0 s and 2 more places".
std::string KindText(const ReplacedSamples& kind, const char* one, const char* many)
{
    const bool single = kind.Count == 1;
    std::string text = std::to_string(kind.Count) + (single ? " sample" : " samples");
    const std::string was = single ? " was " : " were ";
    // With a single place its time fits into the sentence and the count need not be repeated.
    if (kind.Places.size() == 1 && kind.MorePlaces == 0)
        return text + " at " + Seconds(kind.Places[0].Seconds) + was + (single ? one : many) + " and" + was +
               "set to silence";
    text += was + many + " and were set to silence: ";
    for (std::size_t i = 0; i < kind.Places.size(); ++i) {
        // "and" goes before the last kept place only if none follow uncounted by name; otherwise
        // commas are used and "and" introduces the number of further places.
        if (i > 0)
            text += i + 1 == kind.Places.size() && kind.MorePlaces == 0 ? " and " : ", ";
        text += std::to_string(kind.Places[i].Count) + " at " + Seconds(kind.Places[i].Seconds);
    }
    if (kind.MorePlaces > 0)
        text += " and " + std::to_string(kind.MorePlaces) + (kind.MorePlaces == 1 ? " more place" : " more places");
    return text;
}

}  // namespace

std::string ReplacedSamplesText(const SampleReport& report)
{
    std::string text;
    if (report.NotNumbers.Count > 0)
        text = KindText(report.NotNumbers, "not a number", "not numbers");
    if (report.OutOfRange.Count > 0) {
        if (!text.empty())
            text += "; ";
        // The limit is taken from the constant, so the text follows it. The wording suits one
        // sample or many, hence the same string twice.
        const std::string beyond =
            "beyond " + std::to_string(static_cast<int>(SampleGuard::OutOfRangeLevel)) + " times full scale";
        text += KindText(report.OutOfRange, beyond.c_str(), beyond.c_str());
    }
    return text;
}

}  // namespace qire::audio
