// How the paste box's lines wrap into rows on screen. The box is
// monospaced: a row holds `columns` characters and breaks after a blank
// where it can (blanks at the edge hang over it), else anywhere. Only the
// number of rows of each line is kept, so that scrolling knows the whole
// box; the rows of a line are worked out again when it is drawn.
#pragma once

#include "qire/window/paste_text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qire {

class PasteRows {
public:
    // Every line, for a box `columns` characters wide.
    void Reflow(const PasteText& text, int columns);
    // After an edit that turned `oldCount` lines from `first` on into `newCount` lines.
    void Update(const PasteText& text, std::size_t first, std::size_t oldCount, std::size_t newCount);

    int Columns() const { return columns_; }
    std::size_t RowCount() const { return firstRow_.back(); }
    std::size_t FirstRow(std::size_t line) const { return firstRow_[line]; }
    // The line that row `row` of the box shows.
    std::size_t LineOfRow(std::size_t row) const;

    // Where the rows of `line` start (offsets within the line, the first 0).
    static std::vector<std::size_t> RowStarts(std::string_view line, int columns);

private:
    void SumFrom(std::size_t line);

    int columns_ = 1;
    std::vector<std::uint32_t> rows_{1};         // rows of each line
    std::vector<std::size_t> firstRow_{0, 1};  // first row of each line, then the total
};

}  // namespace qire
