// The frame separators of pasted beacon text, "HI HI" and then "HIHI",
// turned into line breaks, so that the box shows one frame to a line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qire {

// Where each pass replaced a separator: "HI HI" at positions of the text as
// given, "HIHI" at positions of the text after the first pass.
struct SeparatorBreaks {
    std::vector<std::size_t> spaced;
    std::vector<std::size_t> joined;

    bool Empty() const { return spaced.empty() && joined.empty(); }
    // Where a position of the text before the breaks lies after them: a
    // position inside a separator goes to just after its line break.
    std::size_t Map(std::size_t position) const;
};

// Replaces every "HI HI", then every "HIHI", of `text` by a line feed, in place.
SeparatorBreaks BreakSeparators(std::string& text);

}  // namespace qire
