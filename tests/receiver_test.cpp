// The one driver of the audio decoder: audio at the sound card's rate (or
// at the working rate, as recordings are read) in, frames out with where
// they were heard; samples that are not numbers guarded before anything;
// frame times that go on when the pitch is pinned and the decoder starts
// anew; and the sentences that say what the samples held.
#include "qire/reception/receiver.h"
#include "qire/reception/sample_problems.h"
#include "qire/synth/beacon_pass.h"
#include "qire/synth/beacon_synth.h"

#include <gtest/gtest.h>

#include <complex>
#include <limits>
#include <string>
#include <vector>

namespace {

using qire::Frame;
using qire::HeardAt;
using qire::reception::Receiver;
using qire::reception::ReceiverSettings;

struct Heard {
    std::int64_t Number;
    std::string Text;
    qire::FrameState State;
    HeardAt At;
};

struct Decoded {
    std::vector<Heard> Frames;
    std::string Text;
};

constexpr qire::synth::FrameBytes kFirst{0x89, 0xCF, 0xAD, 0x91, 0x48, 0x2D, 0x2E, 0xA0, 0x50, 0xB4, 0xE2};
constexpr qire::synth::FrameBytes kSecond{0x89, 0xCF, 0xAD, 0x91, 0x49, 0x2D, 0x2E, 0xA0, 0x50, 0xB4, 0xE2};

std::string TwoFrames()
{
    return qire::synth::FrameText(kFirst) + " HI HI\n" + qire::synth::FrameText(kSecond) + " HI HI\n";
}

std::vector<std::complex<float>> Audio(const std::string& text, int rate, double pitchHz = 700.0)
{
    qire::synth::ToneSettings tone;
    tone.SampleRate = rate;
    tone.PitchHz = pitchHz;
    tone.SnrDb = 10;
    const std::vector<float> raw = qire::synth::RenderAll(text, tone);
    return {raw.begin(), raw.end()};
}

// Runs `audio` through a receiver in blocks of `block`; `between` is
// called after each block with the samples taken so far.
template <typename Between>
Decoded Receive(const ReceiverSettings& settings, std::vector<std::complex<float>> audio, std::size_t block,
                Between&& between)
{
    Decoded decoded;
    Receiver receiver(
        settings,
        [&](const Frame& frame, const HeardAt& at) {
            decoded.Frames.push_back({frame.Number, frame.Record.Text, frame.Record.State, at});
        },
        [&](std::string_view text) { decoded.Text += text; });
    for (std::size_t at = 0; at < audio.size(); at += block) {
        const std::size_t n = std::min(block, audio.size() - at);
        receiver.Process(std::span(audio.data() + at, n));
        between(receiver, at + n);
    }
    receiver.Finish();
    return decoded;
}

Decoded Receive(const ReceiverSettings& settings, std::vector<std::complex<float>> audio, std::size_t block = 4096)
{
    return Receive(settings, std::move(audio), block, [](Receiver&, std::size_t) {});
}

// The same pass at a sound card's rate and at the working rate: the same
// frames, each with its number, pitch, speed, SNR and its time in the audio.
struct RateCase {
    const char* name;
    int rate;
};

class ReceivesAtRate : public testing::TestWithParam<RateCase> {};

TEST_P(ReceivesAtRate, FramesComeWithWhereTheyWereHeard)
{
    const int rate = GetParam().rate;
    ReceiverSettings settings;
    settings.InputRate = rate;
    const std::vector<std::complex<float>> audio = Audio(TwoFrames(), rate);
    const double seconds = double(audio.size()) / rate;
    const Decoded decoded = Receive(settings, audio);

    ASSERT_GE(decoded.Frames.size(), 2u) << decoded.Text;
    for (std::size_t i = 0; i < 2; ++i) {
        const Heard& frame = decoded.Frames[i];
        EXPECT_EQ(frame.Number, std::int64_t(i + 1));
        EXPECT_EQ(frame.State, qire::FrameState::Decoded) << frame.Text;
        EXPECT_NEAR(frame.At.PitchHz, 700.0, 10.0);
        EXPECT_NEAR(frame.At.Wpm, 22.0, 1.5);
        EXPECT_GT(frame.At.SnrDb, 3.0);
        EXPECT_GT(frame.At.Confidence, 0.9);
        EXPECT_GT(frame.At.StartSeconds, 0.5) << "the pass starts after a second of noise";
        EXPECT_LT(frame.At.StartSeconds, frame.At.EndSeconds);
        EXPECT_LT(frame.At.EndSeconds, seconds);
        EXPECT_NE(decoded.Text.find(frame.Text), std::string::npos) << "the text handler had the frame's text";
    }
    EXPECT_LT(decoded.Frames[0].At.EndSeconds, decoded.Frames[1].At.StartSeconds);
    EXPECT_NE(decoded.Frames[0].Text.find("89 CF AD 91 48"), std::string::npos) << decoded.Frames[0].Text;
}

INSTANTIATE_TEST_SUITE_P(Rates, ReceivesAtRate,
                         testing::Values(RateCase{"Lowest4000", 4000}, RateCase{"WorkingRate", 8000},
                                         RateCase{"SoundCard44100", 44100}, RateCase{"SoundCard48000", 48000}),
                         [](const testing::TestParamInfo<RateCase>& info) { return std::string(info.param.name); });

// Samples that are not numbers are silenced before the resampler sees them:
// the frames after them decode, and the report says how many there were.
TEST(Receiver, SamplesNotNumbersAreGuardedBeforeResampling)
{
    constexpr int rate = 48000;
    std::vector<std::complex<float>> audio = Audio(TwoFrames(), rate);
    for (std::size_t i = 1000; i < 1100; ++i)
        audio[i] = std::numeric_limits<float>::quiet_NaN();
    ReceiverSettings settings;
    settings.InputRate = rate;
    std::uint64_t notNumbers = 0;
    const Decoded decoded = Receive(settings, audio, 4096, [&](Receiver& receiver, std::size_t) {
        notNumbers = receiver.Report().NotNumbers.Count;
        EXPECT_TRUE(std::isfinite(receiver.LevelDb()));
    });
    EXPECT_EQ(notNumbers, 100u);
    ASSERT_GE(decoded.Frames.size(), 2u) << decoded.Text;
    EXPECT_EQ(decoded.Frames[1].State, qire::FrameState::Decoded) << decoded.Frames[1].Text;
}

// Pinning the pitch starts the decoder anew between the frames: the frame
// after it is still numbered on, and its time is its time in the audio,
// not in the new decoder's.
TEST(Receiver, FrameTimesGoOnWhenTheDecoderStartsAnew)
{
    constexpr int rate = 8000;
    const std::vector<std::complex<float>> whole = Audio(TwoFrames(), rate);
    const Decoded reference = Receive(ReceiverSettings{}, whole);
    ASSERT_GE(reference.Frames.size(), 2u) << reference.Text;
    // Between the frames, in the "HI HI" after the first one: the second
    // one's marker ("DE QX0TLM QIRE") is then all heard by the new decoder.
    const double gap = reference.Frames[0].At.EndSeconds + 1.0;

    bool restarted = false;
    double restartedAt = 0;
    const Decoded decoded = Receive(ReceiverSettings{}, whole, 800, [&](Receiver& receiver, std::size_t taken) {
        if (!restarted && double(taken) / rate >= gap) {
            restarted = true;
            restartedAt = receiver.Seconds();
            receiver.Restart(700.0);
            EXPECT_EQ(receiver.PinnedPitch(), std::optional<double>(700.0));
        }
    });
    ASSERT_TRUE(restarted);
    ASSERT_GE(decoded.Frames.size(), 2u) << decoded.Text;
    const Heard& second = decoded.Frames.back();
    EXPECT_EQ(second.Number, std::int64_t(decoded.Frames.size()));
    EXPECT_EQ(second.State, qire::FrameState::Decoded) << second.Text;
    EXPECT_GT(second.At.StartSeconds, restartedAt);
    EXPECT_NEAR(second.At.StartSeconds, reference.Frames[1].At.StartSeconds, 0.1);
    EXPECT_NEAR(second.At.EndSeconds, reference.Frames[1].At.EndSeconds, 0.1);
}

TEST(Receiver, UtcIsTheStartPlusTheFramesEnd)
{
    HeardAt heard;
    heard.EndSeconds = 12.3456;
    EXPECT_EQ(qire::reception::HeardUtc(std::nullopt, heard), std::nullopt);
    EXPECT_EQ(qire::reception::HeardUtc(1'000'000, heard), std::optional<qire::UtcMs>(1'012'346));
}

// What the samples held, in the words qire-decode and the window use.
struct ProblemCase {
    const char* name;
    qire::audio::SampleReport report;
    bool readFailed;
    std::string replaced;
    std::string level;
};

qire::audio::SampleReport Report(std::uint64_t values, std::uint64_t clipped, float peak, std::uint64_t notNumbers = 0)
{
    qire::audio::SampleReport report;
    report.Frames = values;
    report.Values = values;
    report.Clipped = clipped;
    report.Peak = peak;
    if (notNumbers > 0) {
        report.NotNumbers.Count = notNumbers;
        report.NotNumbers.Places.push_back({2.5, notNumbers});
    }
    return report;
}

class SaysWhatSamplesHeld : public testing::TestWithParam<ProblemCase> {};

TEST_P(SaysWhatSamplesHeld, InTheProgramsWords)
{
    const ProblemCase& c = GetParam();
    const qire::reception::SampleProblemTexts said = qire::reception::SampleProblems(c.report, c.readFailed);
    EXPECT_EQ(said.Level, c.level);
    if (c.replaced.empty())
        EXPECT_EQ(said.Replaced, "");
    else
        EXPECT_NE(said.Replaced.find(c.replaced), std::string::npos) << said.Replaced;
}

INSTANTIATE_TEST_SUITE_P(
    Reports, SaysWhatSamplesHeld,
    testing::Values(ProblemCase{"Clean", Report(1000, 0, 0.5f), false, "", ""},
                    ProblemCase{"Silent", Report(1000, 0, 0.0f), false, "", "the recording is silent"},
                    ProblemCase{"ClippedOnePercentIsNotSaid", Report(1000, 10, 1.0f), false, "", ""},
                    ProblemCase{"ClippedOverOnePercent", Report(1000, 57, 1.0f), false, "",
                                "5 % of the recording is clipped; what could be decoded was"},
                    ProblemCase{"NotNumbers", Report(1000, 0, 0.5f, 12), false, "12 samples at 2.5 s", ""},
                    ProblemCase{"FailedReadSaysNoLevel", Report(1000, 0, 0.0f, 3), true, "3 samples", ""}),
    [](const testing::TestParamInfo<ProblemCase>& info) { return std::string(info.param.name); });

}  // namespace
