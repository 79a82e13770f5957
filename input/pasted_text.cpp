/*
 * Turns the separators in pasted text into line breaks, and decodes such text line by line into
 * the state.
 */
#include "qire/input/pasted_text.h"

#include "qire/decoder/beacon_line.h"
#include "qire/decoder/line_splitter.h"

namespace qire {
namespace {

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
        result.append(text.substr(start, at - start));
        result.append(to);
        // Goes on behind the match, so inserted text is not searched in this pass.
        start = at + from.size();
    }
    result.append(text.substr(start));
    return result;
}

}  // namespace

std::string NormalisePastedText(std::string_view text, std::string_view lineBreak)
{
    // The order counts: "HIHI HI" becomes "HI" and a break, where the other order would give a
    // break and " HI".
    return ReplaceAll(ReplaceAll(text, "HI HI", lineBreak), "HIHI", lineBreak);
}

void DecodePastedLines(TelemetryState& state, std::string_view normalisedText)
{
    BeginLoad(state);
    ForEachLine(normalisedText,
                [&](std::string_view line) { DecodeBeaconLine(state, line, PastedSeparatorWord); });
}

}  // namespace qire
