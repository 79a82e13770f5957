/*
 * Checks UTF-8 one sequence at a time and copies text with the ill-formed parts replaced.
 * Utf8SequenceLength classifies the sequence at the front of a view; AppendValidUtf8 calls it at
 * each non-ASCII byte and moves on by the length it reports, either the sequence or the part to
 * replace.
 */
#include "qire/output/utf8_text.h"

namespace qire {

std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t& maximalPart)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    std::size_t length;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;  // no overlong forms
        else if (lead == 0xED)
            high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;  // nothing above U+10FFFF
    } else {
        // Stray continuation bytes land here, as do C0, C1 and F5 to FF, which start no valid
        // sequence.
        maximalPart = 1;
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        // Only the second byte has a range narrowed by the lead; later ones take 80 to BF.
        const unsigned char lowHere = i == 1 ? low : 0x80;
        const unsigned char highHere = i == 1 ? high : 0xBF;
        if (i >= bytes.size() || byte(i) < lowHere || byte(i) > highHere) {
            // The i bytes accepted so far form the part. E2 82 41 stops at i = 2, so E2 82 is
            // replaced once and 41 is read afresh.
            maximalPart = i;
            return 0;
        }
    }
    return length;
}

void AppendValidUtf8(std::string& out, std::string_view bytes)
{
    // Runs of ASCII go out whole; only other bytes are looked at closely.
    while (!bytes.empty()) {
        std::size_t ascii = 0;
        while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80)
            ++ascii;
        out.append(bytes.data(), ascii);
        bytes.remove_prefix(ascii);
        if (bytes.empty())
            return;
        std::size_t maximalPart = 0;
        const std::size_t used = Utf8SequenceLength(bytes, maximalPart);
        if (used == 0) {
            out += ReplacementCharacter;
            bytes.remove_prefix(maximalPart);
        } else {
            out.append(bytes.data(), used);
            bytes.remove_prefix(used);
        }
    }
}

}  // namespace qire
