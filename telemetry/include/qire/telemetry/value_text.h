// How a channel value and a status byte are written, so that the window and
// the frame report always say the same.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qire {

// The value rounded to two decimals, halves away from zero, at least one digit
// before the separator, a leading minus when the rounded value is negative:
// 3.3094816 -> "3.31", -67.84 -> "-67.84", 0 -> "0.00". The value is first
// taken to 15 significant digits, so that 0.125 and 19.125 round up as a
// person reading them would expect.
std::string ValueText(double value, std::string_view decimalSeparator);

// What stands for a value not received (a byte field of a partial frame),
// for its binary and for each of its status words: in the window's boxes,
// the frames table and the report alike.
inline constexpr std::string_view UnknownText = "?";

// The byte held in a status channel's value: nearest integer, halves to even,
// kept within 0 to 255.
std::uint8_t StatusByte(double value);

// Eight characters, bit 7 first: 72 -> "01001000".
std::string ByteToBinary(std::uint8_t byte);

// `text` followed by blanks up to `width` characters; never cut.
std::string PadRight(std::string_view text, std::size_t width);

}  // namespace qire
