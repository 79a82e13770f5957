// Frame matching for the audio benchmark and tests.
#include "synth/frame_score.h"

#include "decoder/beacon_line.h"
#include "input/pasted_text.h"

#include <algorithm>

namespace qire::synth {

// Counts how many sent frames a decoded text recovers. Each line is cut into pieces, each piece
// goes through DecodeLine, and a decoded frame claims the first equal sent frame not yet claimed,
// so identical sent frames need separate decodes.
FrameScore ScoreText(std::string_view text, const std::vector<FrameBytes>& sent)
{
    FrameScore score;
    score.Sent = static_cast<int>(sent.size());
    std::vector<bool> matched(sent.size(), false);
    auto onPiece = [&](std::string_view piece) {
        FrameRecord record;
        const LineKind kind = DecodeLine(piece, PastedSeparatorWord, record);
        if (kind == LineKind::NotAFrame)
            return;
        // Partial and incomplete frames count as garbled too.
        if (kind != LineKind::Decoded) {
            ++score.Garbled;
            return;
        }
        FrameBytes bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = record.Field[i + 1];
        for (std::size_t i = 0; i < sent.size(); ++i) {
            if (!matched[i] && sent[i] == bytes) {
                matched[i] = true;
                ++score.Whole;
                return;
            }
        }
        // A surplus copy of a sent frame, whose matches are used up, counts neither as Whole nor
        // as Wrong.
        if (std::find(sent.begin(), sent.end(), bytes) == sent.end())
            ++score.Wrong;
    };
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        ForEachPastedPiece(text.substr(start, end - start), onPiece);
        start = end + 1;
    }
    return score;
}

}  // namespace qire::synth
