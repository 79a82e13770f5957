#include "qire/output/number_text.h"

#include <charconv>
#include <cmath>

namespace qire {

void AppendNumberText(std::string& out, double value)
{
    char text[400];  // the longest fixed text of a double fits
    if (value == 0) {
        out += '0';  // also for -0.0
        return;
    }
    if (!std::isfinite(value)) {
        // Not a calibrated value; written so that the reader sees it.
        out += std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
        return;
    }
    if (std::trunc(value) == value && std::abs(value) < 1e21) {
        // Whole numbers keep every digit (no exponent, no rounding).
        const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
        out.append(text, result.ptr);
        return;
    }
    // The general format drops trailing zeros itself, and takes an
    // exponent only outside 1e-5 to 1e12.
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, NumberTextDigits);
    out.append(text, result.ptr);
}

void AppendFixedNumber(std::string& out, double value, int decimals)
{
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    out.append(text, result.ptr);
}

}  // namespace qire
