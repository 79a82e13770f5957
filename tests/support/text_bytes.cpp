/*
 * Cuts each UTF-16 unit into two bytes in the order asked for. Surrogates are not checked for
 * pairs, so broken text can be made too.
 */
#include "qire/test/text_bytes.h"

namespace qire::test {

std::string Utf16(std::u16string_view text, bool little, bool mark)
{
    std::string bytes;
    if (mark)
        bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        bytes += little ? low : high;
        bytes += little ? high : low;
    }
    return bytes;
}

std::string Utf16(std::string_view ascii, bool little, bool mark)
{
    // Widening char by char is right only below 0x80.
    return Utf16(std::u16string(ascii.begin(), ascii.end()), little, mark);
}

}  // namespace qire::test
