// The one libsoxr wrapper: what comes out does not depend on how the input
// is cut into blocks, nothing is lost at the end, and equal rates pass the
// samples through untouched.
#include "qire/audio/resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <span>
#include <string>
#include <vector>

namespace {

using qire::audio::Resampler;

// Rates are in hertz. Samples are interleaved, so one frame is `channels` floats in a row.
struct RateCase {
    const char* name;
    int from;
    int to;
    unsigned channels;
};

// A tone (a quarter-turned copy on the second channel) of `frames` frames.
std::vector<float> Tone(int rate, std::size_t frames, unsigned channels)
{
    std::vector<float> samples(frames * channels);
    for (std::size_t i = 0; i < frames; ++i)
        for (unsigned c = 0; c < channels; ++c)
            samples[i * channels + c] = static_cast<float>(
                0.5 * std::cos(2 * std::numbers::pi * 700.0 * static_cast<double>(i) / rate - c * std::numbers::pi / 2));
    return samples;
}

// Sends all of `in` through one new resampler. The same `out` goes to each call, so the result is
// the whole stream in order, comparable between block sizes.
std::vector<float> Resampled(const RateCase& c, const std::vector<float>& in, std::size_t blockFrames)
{
    Resampler resampler(c.from, c.to, c.channels);
    EXPECT_TRUE(resampler.Ok());
    std::vector<float> out;
    // Steps by whole frames, so a block never splits the channels of one frame. The last block may
    // be short: 12000 frames in blocks of 37 leave 12.
    for (std::size_t at = 0; at < in.size(); at += blockFrames * c.channels) {
        const std::size_t n = std::min(blockFrames * c.channels, in.size() - at);
        EXPECT_TRUE(resampler.Process(std::span(in.data() + at, n), out));
    }
    // The filter still holds the tail of the input after the last block; without the flush the
    // frame count below would fall short.
    EXPECT_TRUE(resampler.Flush(out));
    return out;
}

class ResamplesStream : public ::testing::TestWithParam<RateCase> {};

TEST_P(ResamplesStream, SameSamplesWhateverTheBlocksAndNoneLostAtTheEnd)
{
    const RateCase& c = GetParam();
    const std::size_t frames = static_cast<std::size_t>(c.from) * 3;  // three seconds
    const std::vector<float> in = Tone(c.from, frames, c.channels);
    const std::vector<float> whole = Resampled(c, in, frames);
    // Compared for exact equality, not nearness: cutting the input differently may not change a
    // single bit.
    EXPECT_EQ(Resampled(c, in, 37), whole);
    EXPECT_EQ(Resampled(c, in, 8192), whole);
    // A partial frame at the end would vanish in the integer division below.
    ASSERT_EQ(whole.size() % c.channels, 0u);
    // For 44100 to 8000: 132300 * 8000 / 44100 = 24000 frames, give or take one for rounding at
    // the ends.
    const double expected = static_cast<double>(frames) * c.to / c.from;
    EXPECT_NEAR(static_cast<double>(whole.size() / c.channels), expected, 1.0);
    if (c.from == c.to) {
        EXPECT_EQ(whole, in);
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, ResamplesStream,
                         ::testing::Values(RateCase{"Up4kTo8k", 4000, 8000, 1}, RateCase{"Down44k1To8k", 44100, 8000, 1},
                                           RateCase{"Down48kTo8kIQ", 48000, 8000, 2},
                                           RateCase{"Down384kTo8k", 384000, 8000, 1},
                                           RateCase{"Equal8k", 8000, 8000, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
