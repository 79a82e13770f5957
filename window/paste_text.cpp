/*
 * Keeps a text together with a sorted table of the positions where its lines start, so that
 * finding a line is a binary search and an edit scans the inserted text alone for line feeds.
 * Assign builds the table anew, while Replace changes text and table in step. The first entry is
 * 0, for the line that no line feed begins. The free functions further down step through UTF-8
 * text by character or by word and need no table.
 */
#include "qire/window/paste_text.h"

#include <algorithm>
#include <cctype>

namespace qire {
namespace {

// Appends the start of every line that a line feed in `text` begins, as
// positions counted from `offset`.
void AddLineStarts(std::string_view text, std::size_t offset, std::vector<std::size_t>& starts)
{
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
        starts.push_back(offset + at + 1);
}

bool IsContinuation(char c)
{
    // In UTF-8 the bytes after a character's first have the form 10xxxxxx.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::size_t PasteText::LineEnd(std::size_t line) const
{
    // The line feed is not part of the line, hence one less than the next start; the last line
    // runs to the end of the text.
    return line + 1 < starts_.size() ? starts_[line + 1] - 1 : text_.size();
}

std::size_t PasteText::LineOf(std::size_t position) const
{
    return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), position) - starts_.begin()) - 1;
}

void PasteText::Replace(std::size_t from, std::size_t to, std::string_view text)
{
    // Both lookups need the old table. The starts after `from` and up to `to` belong to the line
    // feeds being replaced: they are the entries first + 1 to last.
    const std::size_t first = LineOf(from);
    const std::size_t last = LineOf(to);
    text_.replace(from, to - from, text);

    std::vector<std::size_t> added;
    AddLineStarts(text, from, added);
    const auto firstGone = starts_.begin() + static_cast<std::ptrdiff_t>(first + 1);
    const auto lastGone = starts_.begin() + static_cast<std::ptrdiff_t>(last + 1);
    const std::ptrdiff_t shift = static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(to - from);
    const std::size_t kept = first + 1 + added.size();
    // As many line feeds in as out: the entries are overwritten and the rest of the table need not
    // move.
    if (static_cast<std::size_t>(lastGone - firstGone) == added.size()) {
        std::copy(added.begin(), added.end(), firstGone);
    } else {
        starts_.erase(firstGone, lastGone);
        starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(first + 1), added.begin(), added.end());
    }
    // Starts behind the edit move by the change in length, which is negative when the text
    // shrinks.
    if (shift != 0)
        for (std::size_t i = kept; i < starts_.size(); ++i)
            starts_[i] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(starts_[i]) + shift);
}

void PasteText::Assign(std::string text)
{
    text_ = std::move(text);
    starts_.assign(1, 0);
    AddLineStarts(text_, 0, starts_);
}

std::size_t PreviousCharacter(std::string_view text, std::size_t position)
{
    if (position == 0)
        return 0;
    --position;
    while (position > 0 && IsContinuation(text[position]))
        --position;
    return position;
}

std::size_t NextCharacter(std::string_view text, std::size_t position)
{
    if (position >= text.size())
        return text.size();
    ++position;
    while (position < text.size() && IsContinuation(text[position]))
        ++position;
    return position;
}

bool IsWordByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up count as word bytes, so a multi-byte character is not split. The unsigned
    // value also keeps std::isalnum within its allowed range.
    return byte >= 0x80 || std::isalnum(byte) != 0 || c == '_';
}

std::size_t WordStart(std::string_view text, std::size_t position)
{
    // Separators are skipped first: in "foo, bar", position 5 goes back to 0.
    while (position > 0 && !IsWordByte(text[position - 1]))
        --position;
    while (position > 0 && IsWordByte(text[position - 1]))
        --position;
    return position;
}

std::size_t WordEnd(std::string_view text, std::size_t position)
{
    while (position < text.size() && !IsWordByte(text[position]))
        ++position;
    while (position < text.size() && IsWordByte(text[position]))
        ++position;
    return position;
}

}  // namespace qire
