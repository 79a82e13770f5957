// The sample recording in samples/ decodes to the frames it was made from.
#include "qire/audio/recording_reader.h"
#include "qire/test/audio_decoding.h"
#include "qire/test/frame_score.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct SampleCase {
    const char* name;  // samples/NAME.ogg and NAME.frames
    int sent;
    int whole;         // at least this many whole
    int partial;       // at least this many partial
};

class SampleRecording : public testing::TestWithParam<SampleCase> {};

// A frame shown is right, whole or partial: every field it shows is the
// frame sent's.
TEST_P(SampleRecording, DecodesToTheFramesSent)
{
    const SampleCase& c = GetParam();
    const std::string base = std::string(QIRE_SAMPLES_DIR) + "/" + c.name;
    std::ifstream framesFile(base + ".frames");
    ASSERT_TRUE(framesFile) << "missing " << base << ".frames";
    std::vector<qire::synth::FrameBytes> sent;
    for (std::string line; std::getline(framesFile, line);) {
        std::istringstream words(line.substr(std::min(line.size(), line.find("QIRE") + 4)));
        if (line.find("QIRE") == std::string::npos)
            continue;
        qire::synth::FrameBytes bytes{};
        for (auto& b : bytes) {
            std::string hex;
            words >> hex;
            b = static_cast<std::uint8_t>(std::stoi(hex, nullptr, 16));
        }
        sent.push_back(bytes);
    }
    ASSERT_EQ(sent.size(), std::size_t(c.sent));

    qire::audio::RecordingReader reader;
    ASSERT_EQ(reader.Open(base + ".ogg"), qire::audio::ReadError::None);
    const std::vector<std::complex<float>> samples = qire::test::ReadAll(reader, 3000);
    EXPECT_EQ(reader.Error(), qire::audio::ReadError::None);
    const std::string text = qire::test::DecodeSamples(std::span<const std::complex<float>>(samples), 3000).Text;
    const auto score = qire::test::ScoreText(text, sent);
    EXPECT_GE(score.Whole, c.whole) << text;
    EXPECT_GE(score.Partial, c.partial) << text;
    EXPECT_EQ(score.Wrong, 0) << text;
    EXPECT_EQ(score.PartialWrong, 0) << text;
    EXPECT_EQ(score.FieldsWrong, 0) << text;
}

// The pass decodes whole; in the fades' sample, frames a null falls in
// come out partial with the fields heard.
INSTANTIATE_TEST_SUITE_P(Samples, SampleRecording,
                         testing::Values(SampleCase{"pass-2026-12-01", 3, 3, 0}, SampleCase{"fade-2026-12-02", 4, 1, 1}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

}  // namespace
