/*
 * Writes channel values with two decimals and status bytes as bits, and pads texts to a width.
 * ValueText works on a string of decimal digits rather than on the double, so that rounding
 * follows the digits a reader sees: it takes 15 digits, places the point, rounds with a carry and
 * then joins the parts.
 */
#include "qire/telemetry/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace qire {

std::string ValueText(double value, std::string_view decimalSeparator)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "NaN" : (value < 0 ? "-Inf" : "Inf");

    // 15 significant digits: "d.dddddddddddddde+XX". std::to_chars, unlike
    // printf, ignores LC_NUMERIC, so the point is always '.' here.
    char scientific[40];
    const auto written = std::to_chars(scientific, scientific + sizeof scientific - 1, std::fabs(value),
                                       std::chars_format::scientific, 14);
    *written.ptr = '\0';
    std::string digits;
    digits.reserve(20);
    const char* p = scientific;
    for (; *p != 'e'; ++p) {
        if (*p != '.')
            digits += *p;
    }
    long pointAt = std::strtol(p + 1, nullptr, 10) + 1;  // digits before the point

    // Zeros in front give small values an integer digit: 0.05 is 5e-02, pointAt is -1, and two
    // zeros make the digits "005...".
    if (pointAt <= 0) {
        digits.insert(0, static_cast<std::size_t>(1 - pointAt), '0');
        pointAt = 1;
    }
    const std::size_t integerDigits = static_cast<std::size_t>(pointAt);
    const std::size_t kept = integerDigits + 2;
    // Two decimals and the digit that decides the rounding must exist; large values have used up
    // their 15 digits before that.
    if (digits.size() < kept + 1)
        digits.append(kept + 1 - digits.size(), '0');

    const bool roundUp = digits[kept] >= '5';
    digits.resize(kept);
    std::size_t integerPart = integerDigits;
    if (roundUp) {
        std::size_t i = kept;
        while (i > 0) {
            --i;
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
            // The carry ran past the first digit: 9.999 turns "999" into "000", then "1000" with
            // two integer digits, which is "10.00".
            if (i == 0) {
                digits.insert(digits.begin(), '1');
                ++integerPart;
            }
        }
    }

    std::size_t firstSignificant = 0;
    while (firstSignificant + 1 < integerPart && digits[firstSignificant] == '0')
        ++firstSignificant;

    std::string text;
    // Tested after rounding, so -0.004 is written "0.00" without a minus.
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    if (value < 0 && !zero)
        text += '-';
    text.append(digits, firstSignificant, integerPart - firstSignificant);
    text += decimalSeparator;
    text.append(digits, integerPart, 2);
    return text;
}

std::uint8_t StatusByte(double value)
{
    // Written as a negation so that NaN, for which each comparison is false, also gives 0 and
    // never reaches the cast.
    if (!(value > 0))
        return 0;
    if (value >= 255)
        return 255;
    return static_cast<std::uint8_t>(std::nearbyint(value));  // default rounding: halves to even
}

std::string ByteToBinary(std::uint8_t byte)
{
    std::string bits;
    bits.reserve(8);
    // Ends because 1 / 2 is 0 in integer division.
    for (unsigned mask = 128; mask >= 1; mask /= 2)
        bits += (byte & mask) == mask ? '1' : '0';
    return bits;
}

std::string PadRight(std::string_view text, std::size_t width)
{
    std::string padded(text);
    if (padded.size() < width)
        padded.append(width - padded.size(), ' ');
    return padded;
}

}  // namespace qire
