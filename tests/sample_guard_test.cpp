// Samples that are not numbers, far beyond full scale or denormal become
// silence before any filter sees them; what was replaced is counted with
// where it was, and clipping and silence are measured on the way.
#include "qire/audio/recording_reader.h"
#include "qire/audio/sample_guard.h"
#include "qire/test/audio_decoding.h"
#include "qire/test/files.h"
#include "qire/test/temp_dir_fixture.h"
#include "qire/test/wav_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

using qire::audio::SampleGuard;
using qire::audio::SampleReport;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// `in` and `out` have the same length, since samples are replaced in place and never removed. The
// three counts are of single values, not frames.
struct GuardCase {
    const char* name;
    int channels;
    std::vector<float> in;
    std::vector<float> out;
    std::uint64_t notNumbers;
    std::uint64_t outOfRange;
    std::uint64_t clipped;
    float peak;
};

class Cleans : public testing::TestWithParam<GuardCase> {};

TEST_P(Cleans, ReplacesAndCounts)
{
    const GuardCase& c = GetParam();
    SampleGuard guard(8000, c.channels);
    // Clean writes into the buffer it is given, and the case itself is const.
    std::vector<float> samples = c.in;
    guard.Clean(samples);
    // NaN compares unequal even to itself, so one left in `samples` fails here.
    EXPECT_EQ(samples, c.out);
    const SampleReport& report = guard.Report();
    EXPECT_EQ(report.NotNumbers.Count, c.notNumbers);
    EXPECT_EQ(report.OutOfRange.Count, c.outOfRange);
    EXPECT_EQ(report.Clipped, c.clipped);
    // The peak is the largest magnitude among the samples kept: with 1e30 replaced, 999 remains,
    // and -0.3 counts as 0.3.
    EXPECT_EQ(report.Peak, c.peak);
    EXPECT_EQ(report.Values, c.in.size());
    EXPECT_EQ(report.Frames, c.in.size() / std::size_t(c.channels));
}

// Five times the smallest positive float is still far below the smallest normal one.
const float Denormal = std::numeric_limits<float>::denorm_min() * 5;

// Infinities count as not numbers, not as out of range; 999 is kept while -1001 is replaced.
// ClippedRuns counts 3 + 2 = 5, as the single 0.99 after two -0.99 has the other sign. In
// ClippingPerChannel the first channel holds 1, -1, NaN and has no run, while the second holds 1,
// 1, 1 and gives all 3.
INSTANTIATE_TEST_SUITE_P(
    Samples, Cleans,
    testing::Values(
        GuardCase{"Ordinary", 1, {0.5f, -0.25f, 2.0f}, {0.5f, -0.25f, 2.0f}, 0, 0, 0, 2.0f},
        GuardCase{"NotNumbers", 1, {0.1f, NaN, Inf, -Inf, -0.3f}, {0.1f, 0, 0, 0, -0.3f}, 3, 0, 0, 0.3f},
        GuardCase{"FarBeyondFullScale", 1, {1e30f, -1001.0f, 999.0f, std::numeric_limits<float>::max()},
                  {0, 0, 999.0f, 0}, 0, 3, 0, 999.0f},
        GuardCase{"DenormalsAreZeroUncounted", 1, {Denormal, -Denormal, 0.2f}, {0, 0, 0.2f}, 0, 0, 0, 0.2f},
        // Held flat at full scale: every value of the run; a lone peak is not clipping.
        GuardCase{"ClippedRuns", 1, {1.0f, 1.0f, 1.0f, 0.0f, -0.99f, -0.99f, 0.99f, 0.5f},
                  {1.0f, 1.0f, 1.0f, 0.0f, -0.99f, -0.99f, 0.99f, 0.5f}, 0, 0, 5, 1.0f},
        // Channels are apart: a value equal to the other channel's is no run.
        GuardCase{"ClippingPerChannel", 2, {1.0f, 1.0f, -1.0f, 1.0f, NaN, 1.0f},
                  {1.0f, 1.0f, -1.0f, 1.0f, 0, 1.0f}, 1, 0, 3, 1.0f},
        GuardCase{"AllNotNumbersIsSilent", 1, {NaN, NaN}, {0, 0}, 2, 0, 0, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// Places: bad samples within half a second of the last belong to its place.
TEST(SampleGuardPlaces, SaysHowManyAndWhere)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, int>> bad;  // at seconds, how many in a row
        std::string text;
    };
    // The runs at 37.2 s and 37.5 s are 0.3 s apart, so they merge into 2 + 10 = 12 at the first
    // one's time. With five places only the first three are spelled out, but the total still takes
    // in the rest: 1 + 2 + 3 + 4 + 5 = 15.
    const Case cases[] = {
        {"None", {}, ""},
        {"One", {{19.5, 1}}, "1 sample at 19.5 s was not a number and was set to silence"},
        {"OneRun", {{37.2, 12}}, "12 samples at 37.2 s were not numbers and were set to silence"},
        {"CloseRunsArePlace", {{37.2, 2}, {37.5, 10}}, "12 samples at 37.2 s were not numbers and were set to silence"},
        {"TwoPlaces", {{37.2, 12}, {80.0, 3}},
         "15 samples were not numbers and were set to silence: 12 at 37.2 s and 3 at 80.0 s"},
        {"MorePlacesCounted", {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}},
         "15 samples were not numbers and were set to silence: 1 at 1.0 s, 2 at 2.0 s, 3 at 3.0 s and 2 more "
         "places"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At 1000 samples a second the 100000 samples last 100 s, enough for the latest place at
        // 80 s. Each case needs its own guard because the report adds up over a guard's life.
        SampleGuard guard(1000, 1);
        std::vector<float> samples(100000, 0.1f);
        // Rounded rather than truncated, because seconds such as 37.2 have no exact double and the
        // product could fall just under the wanted index.
        for (const auto& [seconds, count] : c.bad)
            for (int i = 0; i < count; ++i)
                samples[std::size_t(std::lround(seconds * 1000)) + std::size_t(i)] = NaN;
        guard.Clean(samples);
        EXPECT_EQ(qire::audio::ReplacedSamplesText(guard.Report()), c.text);
    }
}

TEST(SampleGuardPlaces, BothKindsInOneMessage)
{
    SampleGuard guard(1000, 1);
    // A complex sample counts once, not once for each part: one bad real part gives "1 sample".
    std::vector<std::complex<float>> samples(3000, {0.1f, 0.0f});
    samples[1000] = {Inf, 0.0f};
    samples[2500] = {-5e3f, 0.0f};
    guard.Clean(samples);
    EXPECT_EQ(samples[1000], std::complex<float>());
    EXPECT_EQ(samples[2500], std::complex<float>());
    EXPECT_EQ(qire::audio::ReplacedSamplesText(guard.Report()),
              "1 sample at 1.0 s was not a number and was set to silence; "
              "1 sample at 2.5 s was beyond 1000 times full scale and was set to silence");
}

// A recording's bad samples are silenced before the resampler: the audio
// that comes out is the audio of the same file with zeros in their place.
class GuardedRecording : public qire::test::TempDirTest {
protected:
    // The inner call has to be qualified, or the name would find this member instead. Each file
    // needs its own `name`, as they share the test's directory.
    std::string FloatWav(const std::string& name, int rate, const std::vector<float>& samples)
    {
        const std::string path = (dir_ / name).string();
        qire::test::WriteFile(path, qire::test::FloatWav(std::uint32_t(rate), samples));
        return path;
    }

    // The error is checked again after reading, since a failure midway would otherwise pass for a
    // shorter recording. The report is taken last so that it covers the whole file.
    static std::vector<std::complex<float>> ReadAll(const std::string& path, qire::audio::SampleReport& report)
    {
        qire::audio::RecordingReader reader;
        EXPECT_EQ(reader.Open(path), qire::audio::ReadError::None);
        const std::vector<std::complex<float>> all = qire::test::ReadAll(reader, 777);
        EXPECT_EQ(reader.Error(), qire::audio::ReadError::None);
        report = reader.Report();
        return all;
    }
};

TEST_F(GuardedRecording, BadSamplesReadAsSilenceThroughTheResampler)
{
    constexpr int rate = 44100;
    std::vector<float> tone(rate * 3);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.3f * float(std::sin(2 * std::numbers::pi * 700.0 * double(i) / rate));
    // Two copies of one tone, changed at the same places: zeros in the first, bad values in the
    // second. Reading the second must give what the first gives.
    std::vector<float> silenced = tone, damaged = tone;
    // Five samples from index 22050, which is 0.5 s at 44100 Hz.
    for (std::size_t i = rate / 2; i < rate / 2 + 5; ++i) {
        silenced[i] = 0.0f;
        damaged[i] = NaN;
    }
    // Index 88200 is 2.0 s, too far from the first run to join its place, so the report names two.
    silenced[2 * rate] = 0.0f;
    damaged[2 * rate] = -Inf;

    qire::audio::SampleReport clean, bad;
    const auto expected = ReadAll(FloatWav("silenced.wav", rate, silenced), clean);
    const auto got = ReadAll(FloatWav("damaged.wav", rate, damaged), bad);
    ASSERT_EQ(got.size(), expected.size());
    // Exact equality shows that no bad value reached the filter, where a single NaN would spread
    // to the output samples around it.
    EXPECT_EQ(got, expected);
    // Zeros already in the file are ordinary samples and are not counted as replaced.
    EXPECT_EQ(clean.NotNumbers.Count, 0u);
    EXPECT_EQ(qire::audio::ReplacedSamplesText(bad),
              "6 samples were not numbers and were set to silence: 5 at 0.5 s and 1 at 2.0 s");
    // Replacing a few samples does not make a recording silent; the rest of the tone still gives
    // it a level.
    EXPECT_FALSE(bad.Silent());
}

}  // namespace
