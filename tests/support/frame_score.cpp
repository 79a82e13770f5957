// Frame matching for the audio benchmark and tests.
#include "qire/test/frame_score.h"

#include "qire/telemetry/frame_builder.h"

#include <algorithm>

namespace qire::test {

FrameScore ScoreText(std::string_view text, const std::vector<synth::FrameBytes>& sent)
{
    FrameScore score;
    score.Sent = static_cast<int>(sent.size());
    std::vector<bool> matched(sent.size(), false);
    BuildFrames(text, TextKind::Pasted, [&](const Frame& frame) {
        const FrameRecord& record = frame.Record;
        if (!record.HasValues()) {
            ++score.Garbled;
            return;
        }
        // Whether `bytes` agrees with a frame sent on every field read.
        const auto agrees = [&record](const synth::FrameBytes& bytes) {
            for (std::size_t i = 0; i < bytes.size(); ++i)
                if (record.Known(i + 1) && record.Field[i + 1] != bytes[i])
                    return false;
            return true;
        };
        const bool whole = record.Decoded();
        for (std::size_t i = 0; i < sent.size(); ++i) {
            if (!matched[i] && agrees(sent[i])) {
                matched[i] = true;
                ++(whole ? score.Whole : score.Partial);
                score.FieldsRight += record.KnownFieldCount();
                return;
            }
        }
        // Agreeing only with frames matched already (a frame read twice):
        // right, but not counted again.
        if (std::none_of(sent.begin(), sent.end(), agrees)) {
            ++(whole ? score.Wrong : score.PartialWrong);
            int fewest = 11;
            for (const synth::FrameBytes& bytes : sent) {
                int differ = 0;
                for (std::size_t i = 0; i < bytes.size(); ++i)
                    differ += record.Known(i + 1) && record.Field[i + 1] != bytes[i] ? 1 : 0;
                fewest = std::min(fewest, differ);
            }
            score.FieldsWrong += sent.empty() ? record.KnownFieldCount() : fewest;
        }
    });
    return score;
}

}  // namespace qire::test
