// The paste box's content: UTF-8 bytes and where each line starts. A box
// of megabytes holds little more than its bytes (a text document would hold
// them twice over, as UTF-16 and as a block per line), any line is found at
// once, and the decoder reads the lines as they are. Positions are byte
// offsets into the content; a line's end is before its line feed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qire {

class PasteText {
public:
    std::size_t Size() const { return text_.size(); }
    std::string_view All() const { return text_; }
    std::string_view Range(std::size_t from, std::size_t to) const { return std::string_view(text_).substr(from, to - from); }

    std::size_t LineCount() const { return starts_.size(); }
    std::size_t LineStart(std::size_t line) const { return starts_[line]; }
    std::size_t LineEnd(std::size_t line) const;
    std::string_view Line(std::size_t line) const { return Range(LineStart(line), LineEnd(line)); }
    // The line that holds `position`; a line feed belongs to the line it ends.
    std::size_t LineOf(std::size_t position) const;

    // Replaces the bytes [from, to) by `text`; the line index follows.
    void Replace(std::size_t from, std::size_t to, std::string_view text);
    // Takes `text` as the whole content, without a copy when moved in.
    void Assign(std::string text);

private:
    std::string text_;
    std::vector<std::size_t> starts_{0};
};

// The start of the character before or after `position` (UTF-8 sequences
// are stepped over whole).
std::size_t PreviousCharacter(std::string_view text, std::size_t position);
std::size_t NextCharacter(std::string_view text, std::size_t position);

// Words, as Ctrl+arrows and a double click take them: letters, digits,
// underscores and every non-ASCII character.
bool IsWordByte(char c);
// The start of the word before `position`, or the end of the word after it.
std::size_t WordStart(std::string_view text, std::size_t position);
std::size_t WordEnd(std::string_view text, std::size_t position);

}  // namespace qire
