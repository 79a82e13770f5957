// Splitting input into lines (whole texts and chunked streams) and the
// separator rules of pasted text.
#include "qire/decoder/beacon_line.h"
#include "qire/decoder/line_splitter.h"
#include "qire/input/pasted_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qire {
namespace {

using Lines = std::vector<std::string>;

// Checks how input text is cut into lines and how pasted text becomes frames. WholeText and
// InChunks collect the lines of the two splitters as strings, so that their results can be
// compared with one expected list. Pasted text takes another step first: NormalisePastedText turns
// separators into line breaks, and DecodePastedLines then decodes the result into a TelemetryState
// as one load.
Lines WholeText(std::string_view text)
{
    Lines lines;
    ForEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

// Finish has to follow the last Feed: a last line without a line end, such as abc, can only be
// known as complete there. The chunk size must not be 0, or the loop would not advance.
Lines InChunks(std::string_view text, std::size_t chunkSize)
{
    Lines lines;
    LineSplitter splitter;
    auto add = [&](std::string_view line) { lines.emplace_back(line); };
    for (std::size_t at = 0; at < text.size(); at += chunkSize)
        splitter.Feed(text.substr(at, chunkSize), add);
    splitter.Finish(add);
    return lines;
}

struct SplitCase {
    const char* name;
    const char* text;
    Lines lines;
};

class LineSplitTest : public testing::TestWithParam<SplitCase> {};

// Every chunk size gives the same lines as the whole text, including a CR LF
// pair cut between two chunks.
TEST_P(LineSplitTest, SameLinesWholeAndInEveryChunkSize)
{
    const SplitCase& c = GetParam();
    EXPECT_EQ(WholeText(c.text), c.lines);
    // Size 1 cuts every CR LF pair in two; size 8 takes even the longest text, Mixed with its 8
    // characters, in one piece.
    for (std::size_t size = 1; size <= 8; ++size)
        EXPECT_EQ(InChunks(c.text, size), c.lines) << "chunk size " << size;
}

// In Mixed, CR LF ends a, the lone CR ends an empty line, LF ends b, the next LF ends another
// empty line, and c has no end. A line end at the end of a text adds no empty line.
const SplitCase kSplitCases[] = {
    {"CrLf", "a\r\nbc\r\n", {"a", "bc"}},
    {"LfOnly", "a\nbc\n", {"a", "bc"}},
    {"CrOnly", "a\rbc\r", {"a", "bc"}},
    {"Mixed", "a\r\n\rb\n\nc", {"a", "", "b", "", "c"}},
    {"LastLineWithoutEnd", "abc", {"abc"}},
    {"LfCrIsTwoLineEnds", "a\n\rb", {"a", "", "b"}},
    {"Empty", "", {}},
};

INSTANTIATE_TEST_SUITE_P(Texts, LineSplitTest, testing::ValuesIn(kSplitCases),
                         [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(PastedText, SeparatorsBecomeLineBreaks)
{
    EXPECT_EQ(NormalisePastedText("A HI HI B HIHI C hi hi D", "\r\n"), "A \r\n B \r\n C hi hi D");
    // "HI HI" goes first: in "HIHI HI" it takes the second pair and leaves "HI".
    EXPECT_EQ(NormalisePastedText("HIHI HI", "\n"), "HI\n");
}

TEST(PastedText, PiecesMatchTheNormalisedLines)
{
    for (std::string_view line : {"A HI HI B HIHI C", "HIHI HI", "QIRE 01 HIHIHI HI HI", "", "no separator"}) {
        Lines pieces;
        ForEachPastedPiece(line, [&](std::string_view piece) { pieces.emplace_back(piece); });
        Lines expected;
        // None of the samples contains a line break, so each one found here stands for a
        // separator.
        const std::string normalised = NormalisePastedText(line, "\n");
        std::size_t start = 0;
        for (std::size_t at; (at = normalised.find('\n', start)) != std::string::npos; start = at + 1)
            expected.push_back(normalised.substr(start, at - start));
        // The rest is added even when empty: HIHI HI gives HI and an empty piece, and an empty
        // line gives one empty piece, where ForEachLine gives no line.
        expected.push_back(normalised.substr(start));
        EXPECT_EQ(pieces, expected) << line;
    }
}

TEST(PastedText, TwoFramesOnOneLineDecode)
{
    TelemetryState state;
    const std::string text = NormalisePastedText(
        "DE QX0TLM QIRE 00 8A D0 91 86 7F 95 5C 48 12 E0 HI HI QIRE 00 8B D1 90 86 7F 95 5D 48 12 E0 HI HI", "\r\n");
    // The closing HI HI becomes a line break with nothing after it, so there is no third line. The
    // second line begins with the blank left by the separator and still decodes.
    EXPECT_EQ(WholeText(text).size(), 2u);
    DecodePastedLines(state, text);
    EXPECT_EQ(state.FrameCount, 2);
    EXPECT_TRUE(state.FrameStore(1).Decoded());
    EXPECT_TRUE(state.FrameStore(2).Decoded());
    EXPECT_EQ(state.FrameStore(2).Text, "QIRE 00 8B D1 90 86 7F 95 5D 48 12 E0");
}

TEST(PastedText, LowerCaseSeparatorKeepsFramesOnOneLine)
{
    TelemetryState state;
    DecodePastedLines(state, NormalisePastedText("QIRE 00 8A D0 91 86 7F 95 5C 48 12 E0 hi hi QIRE 00 8B D1 90 86 "
                                                 "7F 95 5D 48 12 E0",
                                                 "\n"));
    // Eleven bytes follow the first marker, yet the unsplit line gives a single record, and the
    // text after them keeps it from being decoded.
    EXPECT_EQ(state.FrameCount, 1);
    EXPECT_EQ(state.FrameStore(1).State, FrameState::Incomplete);
}

TEST(PastedText, EmptyTextIsALoadWithNoFrame)
{
    TelemetryState state;
    DecodePastedLines(state, "QIRE 01 02 03 04 05 06 07 08 09 0A 0B");
    // An empty text still starts a load, which takes record 1 of the previous one out of use.
    DecodePastedLines(state, "");
    EXPECT_EQ(state.FrameCount, 0);
    EXPECT_FALSE(state.FrameStore(1).Decoded());
}

}  // namespace
}  // namespace qire
