// Frame matching for the audio benchmark and tests.
#include "qire/test/frame_score.h"

#include "qire/decoder/frame_builder.h"

#include <algorithm>

namespace qire::test {

FrameScore ScoreText(std::string_view text, const std::vector<synth::FrameBytes>& sent)
{
    FrameScore score;
    score.Sent = static_cast<int>(sent.size());
    std::vector<bool> matched(sent.size(), false);
    BuildFrames(text, TextKind::Pasted, [&](const Frame& frame) {
        if (!frame.Record.Decoded()) {
            ++score.Garbled;
            return;
        }
        synth::FrameBytes bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = frame.Record.Field[i + 1];
        for (std::size_t i = 0; i < sent.size(); ++i) {
            if (!matched[i] && sent[i] == bytes) {
                matched[i] = true;
                ++score.Whole;
                return;
            }
        }
        if (std::find(sent.begin(), sent.end(), bytes) == sent.end())
            ++score.Wrong;
    });
    return score;
}

}  // namespace qire::test
