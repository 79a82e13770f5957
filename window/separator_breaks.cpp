/*
 * Turns the separators "HI HI" and "HIHI" into line feeds and remembers where they stood, so that
 * a position in the old text can be mapped into the new one. Each pass notes positions as they
 * were before that pass, so Map must go through the passes in the order in which BreakSeparators
 * ran them.
 */
#include "qire/window/separator_breaks.h"

#include <algorithm>
#include <string_view>

namespace qire {
namespace {

constexpr std::string_view Spaced = "HI HI";
constexpr std::string_view Joined = "HIHI";

std::ptrdiff_t Offset(std::size_t position)
{
    return static_cast<std::ptrdiff_t>(position);
}

// One pass, left to right, compacting the text as it goes.
std::vector<std::size_t> Replace(std::string& text, std::string_view separator)
{
    std::vector<std::size_t> found;
    std::size_t at = text.find(separator);
    if (at == std::string::npos)
        return found;
    std::size_t write = at;
    std::size_t read = at;
    while (at != std::string::npos) {
        // The text moves forward over what was taken out: write <= read.
        std::copy(text.begin() + Offset(read), text.begin() + Offset(at), text.begin() + Offset(write));
        write += at - read;
        found.push_back(at);
        text[write++] = '\n';
        read = at + separator.size();
        // The search goes on behind the separator, so matches don't overlap: "HI HI HI" becomes a
        // line feed and " HI".
        at = text.find(separator, read);
    }
    std::copy(text.begin() + Offset(read), text.end(), text.begin() + Offset(write));
    text.resize(write + text.size() - read);
    return found;
}

std::size_t MapThrough(const std::vector<std::size_t>& found, std::size_t size, std::size_t position)
{
    std::size_t shift = 0;
    for (std::size_t at : found) {
        if (at >= position)
            break;
        // A position inside a separator lands behind its line feed. In "AHI HIB" the separator is
        // at 1: position 1 stays 1, 3 becomes 2, and 6 becomes 6 - 4 = 2.
        if (position < at + size)
            return at - shift + 1;
        shift += size - 1;
    }
    return position - shift;
}

}  // namespace

std::size_t SeparatorBreaks::Map(std::size_t position) const
{
    return MapThrough(joined, Joined.size(), MapThrough(spaced, Spaced.size(), position));
}

SeparatorBreaks BreakSeparators(std::string& text)
{
    SeparatorBreaks breaks;
    breaks.spaced = Replace(text, Spaced);
    breaks.joined = Replace(text, Joined);
    return breaks;
}

}  // namespace qire
