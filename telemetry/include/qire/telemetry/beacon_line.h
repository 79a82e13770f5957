// Decides whether one line of Morse reader text is a telemetry frame and
// turns its eleven hexadecimal byte fields into calibrated channel values.
#pragma once

#include "qire/telemetry/frame_store.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qire {

// The separator word that starts the noise-word list: log files use "HIHI",
// pasted text "HI HI".
inline constexpr std::string_view LogSeparatorWord = "HIHI";
inline constexpr std::string_view PastedSeparatorWord = "HI HI";

// Length of a whole frame after normalisation: "QIRE" and eleven byte fields.
inline constexpr std::size_t FrameLength = 26;

enum class LineKind {
    NotAFrame,   // no marker at the start: the line has no effect
    Decoded,
    Partial,     // marker, right length, some fields unknown ("?"), the others two hex digits
    Incomplete,  // marker, wrong length
    Garbled,     // marker, right length, a field with a sign neither hex nor "?", or no field read
};

// The sign a Morse reader writes for one it heard but could not read; in a
// byte field it makes that field unknown.
inline constexpr char UnknownSign = '?';

// Upper-cases the line and removes the noise words (separator, "DE",
// "QX0TLM", "DIGI", "ON", "OFF", blank), each in one left-to-right pass.
// A "DE" touching one of the first 22 non-blank characters after the first
// "QIRE" is a data byte and stays. Writes the result to `out`.
void NormaliseBeaconLine(std::string_view line, std::string_view separatorWord, std::string& out);

// Decodes one line into `record` without touching any shared state. For a
// marker line, record.State and record.Text are set; record.Value,
// record.Field and record.KnownChannels only for a decoded or partial frame
// (a partial frame's unknown fields get 0). A line that is no frame leaves
// `record` as it was.
LineKind DecodeLine(std::string_view line, std::string_view separatorWord, FrameRecord& record);

// Counts a marker line in state.FrameCount and, while the count is within the
// store, writes the record with that number.
LineKind DecodeBeaconLine(TelemetryState& state, std::string_view line, std::string_view separatorWord);

// Reads text as a hexadecimal number ("0x" and "&H" prefixes allowed; blanks,
// tabs and line feeds skipped; stops at the first other non-digit). Up to four
// digits give a 16-bit signed value, five to eight a 32-bit one; no digits or
// more than eight give 0.
std::int32_t HexFieldValue(std::string_view text);

// The engineering value of channel 1 to 11 for the raw field value b.
double CalibratedValue(int channel, std::int32_t b);

}  // namespace qire
