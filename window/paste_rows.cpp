#include "qire/window/paste_rows.h"

#include <algorithm>

namespace qire {
namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::uint32_t RowsOf(std::string_view line, int columns)
{
    // A line no longer in bytes than a row is in characters fits.
    if (line.size() <= static_cast<std::size_t>(columns))
        return 1;
    return static_cast<std::uint32_t>(PasteRows::RowStarts(line, columns).size());
}

}  // namespace

std::vector<std::size_t> PasteRows::RowStarts(std::string_view line, int columns)
{
    std::vector<std::size_t> starts{0};
    columns = std::max(columns, 1);
    for (std::size_t start = 0;;) {
        std::size_t at = start;
        std::size_t afterBlank = 0;  // after the last blank of the row, or 0
        for (int count = 0; at < line.size() && count < columns; ++count) {
            const bool blank = IsBlank(line[at]);
            at = NextCharacter(line, at);
            if (blank)
                afterBlank = at;
        }
        while (at < line.size() && IsBlank(line[at]))
            afterBlank = ++at;
        if (at >= line.size())
            return starts;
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
