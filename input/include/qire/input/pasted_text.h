// Pasted beacon text: several frames may run on one line, separated by
// "HI HI" or "HIHI". Each separator becomes a line break before decoding.
#pragma once

#include "qire/decoder/frame_store.h"

#include <string>
#include <string_view>

namespace qire {

// Replaces every "HI HI", then every "HIHI", by `lineBreak` (exact,
// case-sensitive, left to right). Returns the new text.
std::string NormalisePastedText(std::string_view text, std::string_view lineBreak);

// Calls onPiece for each piece that one line of pasted text breaks into,
// in order: the same lines that NormalisePastedText would produce from it.
template <typename OnPiece>
void ForEachPastedPiece(std::string_view line, OnPiece&& onPiece);

// A whole load of pasted text: FrameCount from 0, each line (after the
// separator replacement, split at CR LF, CR or LF) decoded with "HI HI".
void DecodePastedLines(TelemetryState& state, std::string_view normalisedText);

template <typename OnPiece>
void ForEachPastedPiece(std::string_view line, OnPiece&& onPiece)
{
    auto splitAt = [](std::string_view text, std::string_view separator, auto&& each) {
        std::size_t start = 0;
        for (std::size_t at = text.find(separator); at != std::string_view::npos;
             at = text.find(separator, start)) {
            each(text.substr(start, at - start));
            start = at + separator.size();
        }
        each(text.substr(start));
    };
    splitAt(line, "HI HI", [&](std::string_view part) { splitAt(part, "HIHI", onPiece); });
}

}  // namespace qire
