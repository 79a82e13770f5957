/*
 * Quotes a name in one pass, switching between '...' for readable text and $'...' for escaped
 * bytes. QuotedName takes one ASCII byte or one whole UTF-8 sequence per step, as MultiByteLength
 * measures it, and AppendEscape writes what cannot stand as it is. Adjacent pieces form one word
 * to a shell.
 */
#include "qire/files/quoted_name.h"

namespace qire {
namespace {

// Length of the well-formed UTF-8 sequence of two bytes or more at the start
// of `bytes`, or 0.
std::size_t MultiByteLength(std::string_view bytes)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The second byte's range is narrowed to exclude overlong forms (E0 80, F0 80), surrogates
        // (ED A0) and values above U+10FFFF (F4 90).
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (byte(i) < (i == 1 ? low : 0x80) || byte(i) > (i == 1 ? high : 0xBF))
            return 0;
    }
    // C1 controls (U+0080 to U+009F) are escaped like the C0 ones.
    if (lead == 0xC2 && byte(1) < 0xA0)
        return 0;
    return length;
}

void AppendEscape(std::string& out, unsigned char c)
{
    switch (c) {
    case '\t':
        out += "\\t";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    default:
        // Three octal digits, from the top two bits down: 0xE9 gives 3, 5, 1.
        out += '\\';
        out += static_cast<char>('0' + (c >> 6));
        out += static_cast<char>('0' + ((c >> 3) & 7));
        out += static_cast<char>('0' + (c & 7));
    }
}

}  // namespace

std::string QuotedName(std::string_view name)
{
    if (name.empty())
        return "''";
    std::string out;
    // At most one of the two flags is set, as plain and escaped each close the other's piece
    // first.
    bool inQuotes = false;  // inside '...'
    bool inEscape = false;  // inside $'...'
    auto plain = [&] {
        if (inEscape) {
            out += '\'';
            inEscape = false;
        }
        if (!inQuotes) {
            out += '\'';
            inQuotes = true;
        }
    };
    auto escaped = [&] {
        if (inQuotes) {
            out += '\'';
            inQuotes = false;
        }
        if (!inEscape) {
            out += "$'";
            inEscape = true;
        }
    };
    while (!name.empty()) {
        const auto c = static_cast<unsigned char>(name[0]);
        std::size_t used = 1;
        if (c == '\'') {
            // Inside $'...' a quote can be escaped in place, so a line end and a quote give
            // $'\n\''; '...' must be closed first.
            if (inEscape) {
                out += "\\'";
            } else {
                if (inQuotes)
                    out += '\'';
                inQuotes = false;
                out += "\\'";
            }
        } else if (c >= 0x20 && c < 0x7F) {
            plain();
            out += static_cast<char>(c);
        } else if (c >= 0x80 && (used = MultiByteLength(name)) != 0) {
            plain();
            out += name.substr(0, used);
        } else {
            // MultiByteLength left 0 here for a bad byte, and removing nothing would loop forever.
            used = 1;
            escaped();
            AppendEscape(out, c);
        }
        name.remove_prefix(used);
    }
    if (inEscape || inQuotes)
        out += '\'';
    return out;
}

}  // namespace qire
