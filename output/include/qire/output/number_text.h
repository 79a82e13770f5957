// How the machine-read outputs (CSV, JSON Lines) write a number: plain
// decimal text with "." whatever the locale, and no binary floating-point
// noise ("4.1791264", not "4.1791263999999995").
#pragma once

#include <string>

namespace qire {

// The most significant digits `value` is written with.
inline constexpr int NumberTextDigits = 12;

// Appends `value` rounded to NumberTextDigits significant digits, trailing
// zeros and a bare "." dropped: 4.1791263999999995 -> "4.1791264",
// 0.5 -> "0.5", -0.0 -> "0". A whole number is written as it is, every
// digit kept ("72", "123456789012345"). Very small or large values that are
// not whole take an exponent ("1.5e-07").
void AppendNumberText(std::string& out, double value);

// Appends `value` with `decimals` digits after ".", whatever the locale.
void AppendFixedNumber(std::string& out, double value, int decimals);

}  // namespace qire
