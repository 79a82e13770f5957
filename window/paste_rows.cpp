/*
 * Wraps lines into rows of a given width, at blanks where there are some. It stores just the
 * number of rows of each line and their running sums, which find the line of a row by binary
 * search; where the rows start within a line is worked out anew by RowStarts when asked.
 */
#include "qire/window/paste_rows.h"

#include <algorithm>

namespace qire {
namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsAscii(std::string_view text)
{
    unsigned char any = 0;
    for (const char c : text)
        any |= static_cast<unsigned char>(c);
    // One byte with its high bit set is enough to push the combined value to 0x80 or more.
    return any < 0x80;
}

std::uint32_t RowsOf(std::string_view line, int columns)
{
    // A line no longer in bytes than a row is in characters fits.
    if (line.size() <= static_cast<std::size_t>(columns))
        return 1;
    return static_cast<std::uint32_t>(PasteRows::RowStarts(line, columns).size());
}

}  // namespace

// With 10 columns, "hello world foo" has its last blank within the width at byte 5, so the starts
// are 0 and 6.
std::vector<std::size_t> PasteRows::RowStarts(std::string_view line, int columns)
{
    std::vector<std::size_t> starts{0};
    const auto width = static_cast<std::size_t>(std::max(columns, 1));
    for (std::size_t start = 0;;) {
        std::size_t at = start;
        std::size_t afterBlank = 0;  // after the last blank of the row, or 0
        if (IsAscii(line.substr(start, width + 1))) {
            // One byte a character: the row's end is known, the blank
            // before it is looked for from there back.
            at = std::min(line.size(), start + width);
            for (std::size_t back = at; back > start; --back)
                if (IsBlank(line[back - 1])) {
                    afterBlank = back;
                    break;
                }
        } else {
            for (std::size_t count = 0; at < line.size() && count < width; ++count) {
                const bool blank = IsBlank(line[at]);
                at = NextCharacter(line, at);
                if (blank)
                    afterBlank = at;
            }
        }
        // Blanks past the width stay at the end of the row, so the next row begins with a word.
        while (at < line.size() && IsBlank(line[at]))
            afterBlank = ++at;
        if (at >= line.size())
            return starts;
        // A word longer than a row is cut at the width. Either choice lies beyond start, so the
        // loop always advances.
        start = afterBlank > start ? afterBlank : at;
        starts.push_back(start);
    }
}

void PasteRows::Reflow(const PasteText& text, int columns)
{
    columns_ = std::max(columns, 1);
    rows_.resize(text.LineCount());
    for (std::size_t line = 0; line < text.LineCount(); ++line)
        rows_[line] = RowsOf(text.Line(line), columns_);
    SumFrom(0);
}

void PasteRows::Update(const PasteText& text, std::size_t first, std::size_t oldCount, std::size_t newCount)
{
    const auto at = rows_.begin() + static_cast<std::ptrdiff_t>(first);
    // The list is brought to its new length first, so that the counts after the change keep their
    // lines. The text must already hold the new lines, as they are counted from it below.
    if (newCount < oldCount)
        rows_.erase(at, at + static_cast<std::ptrdiff_t>(oldCount - newCount));
    else
        rows_.insert(at, newCount - oldCount, 1);
    for (std::size_t line = first; line < first + newCount; ++line)
        rows_[line] = RowsOf(text.Line(line), columns_);
    SumFrom(first);
}

void PasteRows::SumFrom(std::size_t line)
{
    firstRow_.resize(rows_.size() + 1);
    for (std::size_t i = line; i < rows_.size(); ++i)
        firstRow_[i + 1] = firstRow_[i] + rows_[i];
}

std::size_t PasteRows::LineOfRow(std::size_t row) const
{
    const auto after = std::upper_bound(firstRow_.begin(), firstRow_.end() - 1, row);
    return static_cast<std::size_t>(after - firstRow_.begin()) - 1;
}

}  // namespace qire
