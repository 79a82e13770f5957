// The paste box's content store, its row wrapping, its separator breaks and
// its undo history, without a window.
#include "qire/window/paste_history.h"
#include "qire/window/paste_rows.h"
#include "qire/window/paste_text.h"
#include "qire/window/separator_breaks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace qire::test {
namespace {

// Edits at random places, with and without line feeds: after each the line
// index and the row counts are those of the same content taken afresh.
TEST(PasteStoreTest, EditsKeepTheLineIndexAndRowsOfTheContent)
{
    // Seven columns are fewer than the longest pieces need: the last one is 8 characters in 16
    // bytes, so wrapping and multi-byte characters meet in the same rows.
    constexpr int Columns = 7;
    const std::vector<std::string> pieces = {"", "x", "\n", "QIRE 00 8A", "a\nb", "\n\n", "long line with blanks ",
                                             "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84"};
    PasteText text;
    PasteRows rows;
    rows.Reflow(text, Columns);
    // The fixed seed gives the same edits on each run, so a round number in a failure message can
    // be reached again.
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round) {
        // The + 1 lets an edit start at the very end of the text, and keeps the modulus above zero
        // while the text is empty.
        const std::size_t from = random() % (text.Size() + 1);
        // Edits end on a character boundary: the pieces are whole UTF-8.
        std::size_t to = std::min(text.Size(), from + random() % 12);
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the end moves on until it no
        // longer splits one.
        while (from < to && to < text.Size() && (static_cast<unsigned char>(text.All()[to]) & 0xC0) == 0x80)
            ++to;
        // One character back and one forward leaves a boundary where it is and moves a place
        // inside a character onto a boundary. That can pass the end chosen above, so the end is
        // raised to match.
        const std::size_t start = from == 0 ? 0 : NextCharacter(text.All(), PreviousCharacter(text.All(), from));
        to = std::max(to, start);
        const std::string& piece = pieces[random() % pieces.size()];
        // The first line and the number of lines touched must be taken before Replace, while the
        // old line feeds are still there. The new count is taken afterwards: putting "a\nb" inside
        // one line gives 1 old and 2 new lines.
        const std::size_t first = text.LineOf(start);
        const std::size_t oldLines = text.LineOf(to) - first + 1;
        text.Replace(start, to, piece);
        rows.Update(text, first, oldLines, text.LineOf(start + piece.size()) - first + 1);

        PasteText fresh;
        fresh.Assign(std::string(text.All()));
        PasteRows freshRows;
        freshRows.Reflow(fresh, Columns);
        ASSERT_EQ(text.LineCount(), fresh.LineCount()) << "round " << round;
        ASSERT_EQ(rows.RowCount(), freshRows.RowCount()) << "round " << round;
        for (std::size_t line = 0; line < fresh.LineCount(); ++line) {
            ASSERT_EQ(text.LineStart(line), fresh.LineStart(line)) << "round " << round << " line " << line;
            ASSERT_EQ(rows.FirstRow(line), freshRows.FirstRow(line)) << "round " << round << " line " << line;
            // The end of a line still belongs to that line, not to the next one.
            ASSERT_EQ(text.LineOf(text.LineEnd(line)), line);
            ASSERT_EQ(rows.LineOfRow(rows.FirstRow(line)), line);
        }
    }
}

struct WrapCase {
    const char* name;
    const char* line;
    int columns;
    std::vector<std::size_t> starts;
};

TEST(PasteStoreTest, RowsBreakAfterABlankOrAnywhere)
{
    // Starts are byte offsets, while the width counts characters: six two-byte characters in 4
    // columns break at byte 8. Blanks past the edge stay on their row, so five letters and five
    // blanks in 5 columns put the next row at 10.
    const WrapCase cases[] = {
        {"Fits", "QIRE 00", 7, {0}},
        {"AfterTheLastBlankOfTheRow", "AAAA BBBB CCCC", 10, {0, 10}},
        {"AnywhereWithoutABlank", "ABCDEFGHIJKL", 5, {0, 5, 10}},
        {"BlanksAtTheEdgeHang", "AAAAA     BBBBB", 5, {0, 10}},
        {"CharactersNotBytes", "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84", 4, {0, 8}},
        {"BlankInAMultiByteRow", "\xC3\x84\xC3\x84 \xC3\x84\xC3\x84\xC3\x84", 4, {0, 5}},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PasteRows::RowStarts(c.line, c.columns), c.starts);
    }
}

struct BreakCase {
    const char* name;
    const char* text;
    const char* broken;
    std::vector<std::pair<std::size_t, std::size_t>> mapped;  // position before -> after
};

TEST(PasteStoreTest, SeparatorsBecomeLineBreaksAndPositionsFollow)
{
    // "HI HI" is replaced before "HIHI"; the other order would turn "HIHI HI" into a break
    // followed by " HI". A position inside a separator lands behind its break (3 gives 3), and
    // later ones shift by the bytes lost: 15 - 4 - 3 = 8.
    const BreakCase cases[] = {
        {"None", "QIRE 00 HI", "QIRE 00 HI", {{3, 3}, {10, 10}}},
        {"SpacedThenJoined", "A HI HI B HIHI C", "A \n B \n C", {{0, 0}, {2, 2}, {3, 3}, {7, 3}, {8, 4}, {15, 8}}},
        {"SpacedFirstWhereTheyOverlap", "HIHI HI", "HI\n", {{0, 0}, {2, 2}, {7, 3}}},
        {"JoinedMadeOfTwoPieces", "HIHIHI", "\nHI", {{0, 0}, {4, 1}, {6, 3}}},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        const SeparatorBreaks breaks = BreakSeparators(text);
        EXPECT_EQ(text, c.broken);
        EXPECT_EQ(breaks.Empty(), std::string(c.text) == c.broken);
        for (const auto& [before, after] : c.mapped)
            EXPECT_EQ(breaks.Map(before), after) << "position " << before;
    }
}

PasteStep Insert(std::size_t at, std::string text, bool typing = false)
{
    PasteStep step;
    step.positionBefore = step.anchorBefore = at;
    // The size is read here because the text is moved away below.
    step.positionAfter = step.anchorAfter = at + text.size();
    step.typing = typing;
    step.edits.push_back({at, {}, std::move(text)});
    return step;
}

TEST(PasteStoreTest, HistoryJoinsTypingAndStaysWithinItsBounds)
{
    // At most three steps and ten bytes of text.
    PasteHistory history(3, 10);
    history.Add(Insert(0, "a", true));
    history.Add(Insert(1, "b", true));
    EXPECT_EQ(history.UndoSteps(), 1u) << "typing that goes on joins the step";
    EXPECT_EQ(history.Undo().edits.front().inserted, "ab");
    EXPECT_TRUE(history.CanRedo());
    // The undone step has to come back first, since adding a new one would drop it.
    history.Redo();
    history.EndTyping();
    history.Add(Insert(2, "c", true));
    EXPECT_EQ(history.UndoSteps(), 2u) << "the cursor moved between";

    history.Add(Insert(3, "dd"));
    history.Add(Insert(5, "ee"));
    EXPECT_EQ(history.UndoSteps(), 3u) << "at most three steps";
    EXPECT_EQ(history.Undo().edits.front().inserted, "ee");
    // With "c" and "dd" still there the bytes would be 1 + 2 + 9 = 12; dropping "c" leaves 11, so
    // "dd" goes too.
    history.Add(Insert(5, "fffffffff"));
    EXPECT_FALSE(history.CanRedo()) << "a new step drops what could be redone";
    EXPECT_EQ(history.UndoSteps(), 1u) << "ten bytes at most: only the last step fits";

    history.Add(Insert(13, "gggggggggggg"));
    EXPECT_FALSE(history.CanUndo()) << "a step bigger than the budget starts the history anew";
}

}  // namespace
}  // namespace qire::test
