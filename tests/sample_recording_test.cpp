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

TEST(SampleRecording, DecodesEveryFrameWhole)
{
    const std::string base = std::string(QIRE_SAMPLES_DIR) + "/pass-2026-12-01";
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
    ASSERT_EQ(sent.size(), 3u);

    qire::audio::RecordingReader reader;
    ASSERT_EQ(reader.Open(base + ".ogg"), qire::audio::ReadError::None);
    const std::vector<std::complex<float>> samples = qire::test::ReadAll(reader, 3000);
    EXPECT_EQ(reader.Error(), qire::audio::ReadError::None);
    const std::string text = qire::test::DecodeSamples(std::span<const std::complex<float>>(samples), 3000).Text;
    const auto score = qire::test::ScoreText(text, sent);
    EXPECT_EQ(score.Whole, 3) << text;
    EXPECT_EQ(score.Wrong, 0);
}

}  // namespace
