// Pasted text: after the separator replacement no separator is left, the
// replacement is stable, the pieces of a line agree with it, and the load
// counts the marker lines.
#include "qire/decoder/beacon_line.h"
#include "qire/decoder/line_splitter.h"
#include "qire/input/pasted_text.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace qire;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string normalised = NormalisePastedText(text, "\n");
    if (normalised.find("HI HI") != std::string::npos || normalised.find("HIHI") != std::string::npos)
        std::abort();
    if (NormalisePastedText(normalised, "\n") != normalised)
        std::abort();

    std::vector<std::string> fromText;
    ForEachLine(normalised, [&](std::string_view line) { fromText.emplace_back(line); });
    std::vector<std::string> fromPieces;
    ForEachLine(text, [&](std::string_view line) {
        ForEachPastedPiece(line, [&](std::string_view piece) { fromPieces.emplace_back(piece); });
    });
    // The piece splitter also yields the empty pieces that ForEachLine folds
    // into line ends; the non-empty ones must agree.
    std::erase(fromText, std::string());
    std::erase(fromPieces, std::string());
    if (fromText != fromPieces)
        std::abort();

    TelemetryState state;
    DecodePastedLines(state, normalised);
    std::int64_t markers = 0;
    FrameRecord scratch;
    for (const std::string& line : fromText)
        markers += DecodeLine(line, PastedSeparatorWord, scratch) != LineKind::NotAFrame;
    if (state.FrameCount != markers)
        std::abort();
    return 0;
}
