// The frame builder and the load: text in chunks of every size gives the
// same frames, pasted separators split frames as the whole-text rule does,
// frames come out as soon as they are complete, and a load keeps, counts,
// cuts back and shows its frames in the window's store.
#include "qire/telemetry/frame_builder.h"
#include "qire/telemetry/load.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace qire {
namespace {

using Pieces = std::vector<std::string>;

constexpr std::string_view kFrame = "QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2";
constexpr std::string_view kFrameText = "QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2";

// The text of each frame as its span shows it, fed in chunks of `chunkSize`
// (0: all at once). Also checks that frames are numbered 1, 2, 3...
Pieces FramePieces(std::string_view text, TextKind kind, std::size_t chunkSize)
{
    Pieces pieces;
    FrameBuilder builder(kind);
    auto add = [&](const Frame& frame) {
        EXPECT_EQ(frame.Number, static_cast<std::int64_t>(pieces.size()) + 1);
        pieces.emplace_back(text.substr(frame.Span.Begin, frame.Span.End - frame.Span.Begin));
    };
    const std::size_t step = chunkSize == 0 ? text.size() + 1 : chunkSize;
    for (std::size_t at = 0; at < text.size(); at += step)
        builder.Feed(text.substr(at, step), add);
    builder.Finish(add);
    return pieces;
}

struct PieceCase {
    const char* name;
    TextKind kind;
    const char* text;
    Pieces pieces;
};

class FramePiecesTest : public testing::TestWithParam<PieceCase> {};

// Every chunk size gives the pieces of the whole text, separators and line
// ends cut between chunks included.
TEST_P(FramePiecesTest, SamePiecesWholeAndInEveryChunkSize)
{
    const PieceCase& c = GetParam();
    EXPECT_EQ(FramePieces(c.text, c.kind, 0), c.pieces);
    for (std::size_t size = 1; size <= 8; ++size)
        EXPECT_EQ(FramePieces(c.text, c.kind, size), c.pieces) << "chunk size " << size;
}

const PieceCase kPieceCases[] = {
    {"PastedBothSeparators", TextKind::Pasted, "QIRE A HI HI QIRE B HIHI QIRE C hi hi D",
     {"QIRE A ", " QIRE B ", " QIRE C hi hi D"}},
    // "HI HI" goes first: in "HIHI HI" it takes the second pair and leaves "HI".
    {"PastedBlankSeparatorGoesFirst", TextKind::Pasted, "QIREHIHI HI", {"QIREHI"}},
    {"PastedJoinedSeparatorsRunTogether", TextKind::Pasted, "QIRE 01 HIHIHI HI HI", {"QIRE 01 "}},
    {"PastedLineEnds", TextKind::Pasted, "QIRE 1\r\nQIRE 2\rQIRE 3\nQIRE 4", {"QIRE 1", "QIRE 2", "QIRE 3", "QIRE 4"}},
    // Split across the line end, "HI HI" would give "QIRE 1 " and " QIRE 2".
    {"PastedSeparatorNeverSpansALineEnd", TextKind::Pasted, "QIRE 1 HI\r\nHI QIRE 2", {"QIRE 1 HI"}},
    {"PastedSeparatorAtTheVeryEnd", TextKind::Pasted, "QIRE 1 HIHI", {"QIRE 1 "}},
    {"LogKeepsSeparatorsInTheLine", TextKind::Log, "QIRE 1 HI HI QIRE 2 HIHI\r\nQIRE 3",
     {"QIRE 1 HI HI QIRE 2 HIHI", "QIRE 3"}},
    {"LogLineEnds", TextKind::Log, "QIRE 1\r\n\rQIRE 2\n\nQIRE 3\r", {"QIRE 1", "QIRE 2", "QIRE 3"}},
    {"NoMarkerNoFrame", TextKind::Pasted, "DE QX0TLM HI HI hello\r\n", {}},
    {"Empty", TextKind::Log, "", {}},
};

INSTANTIATE_TEST_SUITE_P(Texts, FramePiecesTest, testing::ValuesIn(kPieceCases),
                         [](const testing::TestParamInfo<PieceCase>& info) { return std::string(info.param.name); });

struct LongLineCase {
    const char* name;
    TextKind kind;
    const char* text;
    Pieces pieces;         // the frames before the builder stopped
    std::int64_t overlong;  // the line it stopped at, 0: none
};

class LongLineTest : public testing::TestWithParam<LongLineCase> {};

// With a limit of 8 bytes: a piece over it stops the builder at the same
// frame and line whatever the chunk sizes; a piece of exactly 8 is taken, and
// a pasted line may be longer than the limit as long as its parts are not.
TEST_P(LongLineTest, StopsAtTheSameLineInEveryChunkSize)
{
    const LongLineCase& c = GetParam();
    const std::string_view text = c.text;
    for (std::size_t size = 1; size <= text.size() + 1; ++size) {
        Pieces pieces;
        FrameBuilder builder(c.kind, 1, 8);
        auto add = [&](const Frame& frame) {
            pieces.emplace_back(text.substr(frame.Span.Begin, frame.Span.End - frame.Span.Begin));
        };
        for (std::size_t at = 0; at < text.size(); at += size)
            builder.Feed(text.substr(at, size), add);
        builder.Finish(add);
        EXPECT_EQ(pieces, c.pieces) << "chunk size " << size;
        EXPECT_EQ(builder.Overlong(), c.overlong) << "chunk size " << size;
    }
}

const LongLineCase kLongLineCases[] = {
    {"LogLineOverTheLimit", TextKind::Log, "QIRE 1\nQIRE 2 long\nQIRE 3", {"QIRE 1"}, 2},
    {"LogLineOfExactlyTheLimit", TextKind::Log, "QIRE 123\nQIRE 4", {"QIRE 123", "QIRE 4"}, 0},
    {"LogLastLineWithoutEnd", TextKind::Log, "QIRE 1\r\n\r\nQIRE 12345", {"QIRE 1"}, 3},
    {"LogLinesCountedAtEveryLineEnd", TextKind::Log, "\r\n\r\n\n\rQIRE 12345\n", {}, 5},
    {"PastedLongLineOfShortParts", TextKind::Pasted, "QIRE 1 HI HI QIRE 2 HI HI QIRE 3",
     {"QIRE 1 ", " QIRE 2 ", " QIRE 3"}, 0},
    {"PastedPartOverTheLimit", TextKind::Pasted, "QIRE 1\nQIRE 2 HIHI QIRE 345678", {"QIRE 1", "QIRE 2 "}, 2},
    {"PastedPartOfTheLimitBeforeAJoinedSeparator", TextKind::Pasted, "QIRE 123HIHI QIRE 4",
     {"QIRE 123", " QIRE 4"}, 0},
    {"PastedPartOneOverBeforeAJoinedSeparator", TextKind::Pasted, "QIRE 1\r\nQIRE 1234HIHI QIRE 4", {"QIRE 1"}, 2},
};

INSTANTIATE_TEST_SUITE_P(Texts, LongLineTest, testing::ValuesIn(kLongLineCases),
                         [](const testing::TestParamInfo<LongLineCase>& info) { return std::string(info.param.name); });

// A live source feeds one character at a time: each frame comes out as soon
// as what follows settles it, not at the end of the text.
TEST(FrameBuilder, FramesComeOutAsSoonAsTheyAreComplete)
{
    struct Case {
        const char* name;
        std::string text;
        std::size_t settledAt;  // characters fed when the frame comes out
    };
    const std::string frame(kFrame);
    const Case cases[] = {
        {"BlankSeparator", frame + " HI HI QIRE", frame.size() + 6},
        {"JoinedSeparatorThreeMore", frame + "HIHIQIR", frame.size() + 7},
        {"LineEnd", frame + "\nQIRE", frame.size() + 1},
    };
    for (const Case& c : cases) {
        FrameBuilder builder(TextKind::Pasted);
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < c.text.size(); ++i)
            builder.Feed(c.text.substr(i, 1), [&](const Frame& f) {
                EXPECT_EQ(f.Record.Text, kFrameText) << c.name;
                at.push_back(i + 1);
            });
        EXPECT_EQ(at, std::vector<std::size_t>{c.settledAt}) << c.name;
        builder.Finish([&](const Frame& f) { EXPECT_EQ(f.Number, 2) << c.name; });
    }
}

TEST(FrameBuilder, NumbersGoOnFromTheFirstNumberAndAcrossTexts)
{
    FrameBuilder builder(TextKind::Log, 5);
    std::vector<std::int64_t> numbers;
    auto add = [&](const Frame& f) { numbers.push_back(f.Number); };
    builder.Feed("QIRE 1\nno frame\nQIRE 2", add);
    builder.Finish(add);
    builder.Feed("QIRE 3", add);
    builder.Finish(add);
    EXPECT_EQ(numbers, (std::vector<std::int64_t>{5, 6, 7}));
    EXPECT_EQ(builder.NextNumber(), 8);
}

TEST(FrameBuilder, TwoPastedFramesOnOneLineDecode)
{
    const Load load = LoadOfText(
        "temp.txt",
        "DE QX0TLM QIRE 00 8A D0 91 86 7F 95 5C 48 12 E0 HI HI QIRE 00 8B D1 90 86 7F 95 5D 48 12 E0 HI HI",
        TextKind::Pasted);
    ASSERT_EQ(load.FrameCount(), 2);
    EXPECT_TRUE(load.Frames()[0].Record.Decoded());
    EXPECT_TRUE(load.Frames()[1].Record.Decoded());
    EXPECT_EQ(load.Frames()[1].Record.Text, "QIRE 00 8B D1 90 86 7F 95 5D 48 12 E0");
    EXPECT_EQ(load.Source(), "temp.txt");
}

TEST(FrameBuilder, LowerCaseSeparatorKeepsFramesOnOneLine)
{
    const Load load = LoadOfText(
        "", "QIRE 00 8A D0 91 86 7F 95 5C 48 12 E0 hi hi QIRE 00 8B D1 90 86 7F 95 5D 48 12 E0", TextKind::Pasted);
    ASSERT_EQ(load.FrameCount(), 1);
    EXPECT_EQ(load.Frames()[0].Record.State, FrameState::Incomplete);
}

TEST(FrameBuilder, LogLineThatBeginsWithATimeGivesItToItsFrame)
{
    const std::string text = "2026-12-01 10:22:33 DE QX0TLM QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2 HIHI\r\n"
                             "DE QX0TLM QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E3\r\n"
                             "[2026-12-01T10:23:03.5Z] QIRE 89 CF AD 91 48 2D 2E A0 50 B4\r\n";
    // Every chunk size: the time may be cut between chunks like any text.
    for (const std::size_t step : {std::size_t{1}, std::size_t{7}, text.size()}) {
        std::vector<Frame> frames;
        FrameBuilder builder(TextKind::Log);
        auto add = [&](const Frame& frame) { frames.push_back(frame); };
        for (std::size_t at = 0; at < text.size(); at += step)
            builder.Feed(std::string_view(text).substr(at, step), add);
        builder.Finish(add);
        ASSERT_EQ(frames.size(), 3u) << step;
        EXPECT_EQ(frames[0].Utc, std::optional<UtcMs>(1796120553000));
        EXPECT_EQ(frames[0].Record.State, FrameState::Decoded);
        EXPECT_EQ(frames[0].Record.Text, kFrameText);
        EXPECT_EQ(frames[0].Span.Begin, 0u);  // the span holds the time too
        EXPECT_FALSE(frames[1].Utc);          // no time on its line: unknown
        EXPECT_EQ(frames[1].Record.State, FrameState::Decoded);
        EXPECT_EQ(frames[2].Utc, std::optional<UtcMs>(1796120583500));
        EXPECT_EQ(frames[2].Record.State, FrameState::Incomplete);
    }
    // Pasted text has no lines of a log: a time there is text like any other.
    const Load pasted = LoadOfText("", "2026-12-01 10:22:33 QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2", TextKind::Pasted);
    EXPECT_EQ(pasted.FrameCount(), 0);
}

TEST(Load, KeepsFramesUpToItsLimitAndCountsThemAll)
{
    std::string text;
    for (int i = 0; i < 5; ++i)
        text += std::string(kFrame) + "\r\n";
    const Load load = LoadOfText("pass.log", text, TextKind::Log, 3);
    EXPECT_EQ(load.FrameCount(), 5);
    ASSERT_EQ(load.Frames().size(), 3u);
    EXPECT_EQ(load.Frames()[2].Number, 3);
}

TEST(Load, DropFromCutsBackAndFramesFollowOnAgain)
{
    Load load = LoadOfText("", "QIRE 1\nQIRE 2\nQIRE 3\n", TextKind::Log);
    load.DropFrom(2);
    EXPECT_EQ(load.FrameCount(), 1);
    EXPECT_EQ(load.Frames().size(), 1u);
    FrameBuilder builder(TextKind::Log, load.FrameCount() + 1);
    builder.Feed("QIRE 4\n", [&](const Frame& f) { load.Add(f); });
    EXPECT_EQ(load.FrameCount(), 2);
    EXPECT_EQ(load.Frames()[1].Record.Text, "QIRE4");
    load.DropFrom(0);
    EXPECT_EQ(load.FrameCount(), 0);
    EXPECT_TRUE(load.Frames().empty());
}

// A load cut back to frame 3 and decoded on from there (as the paste box's
// load is after an edit) ends up equal to the load of the whole new text,
// and shown in the store from frame 3 on gives the store of the whole load.
TEST(Load, DecodedOnFromAFrameGivesTheSameLoadAndStore)
{
    Load load = LoadOfText("temp.txt", "QIRE 1\nQIRE 2\nQIRE 3\nQIRE 4\n", TextKind::Pasted, 100);
    const Load after = LoadOfText("temp.txt", "QIRE 1\nQIRE 2\n" + std::string(kFrame) + "\n", TextKind::Pasted, 100);
    TelemetryState state;
    ShowLoadInStore(load, state);
    load.DropFrom(3);
    FrameBuilder builder(TextKind::Pasted, 3);
    builder.Feed(std::string(kFrame) + "\n", [&](const Frame& f) { load.Add(f); });
    builder.Finish([&](const Frame& f) { load.Add(f); });
    ShowLoadInStore(load, state, 3);

    ASSERT_EQ(load.FrameCount(), 3);
    ASSERT_EQ(load.Frames().size(), 3u);
    EXPECT_EQ(load.Frames()[1].Record.Text, "QIRE2");
    EXPECT_EQ(load.Frames()[2].Record.Text, kFrameText);
    TelemetryState whole;
    ShowLoadInStore(after, whole);
    EXPECT_EQ(state.FrameCount, whole.FrameCount);
    for (std::int64_t n = 1; n <= 5; ++n) {
        EXPECT_EQ(state.FrameStore(n).State, whole.FrameStore(n).State) << n;
        // A record outside the load keeps its old text, as every new load leaves it.
        if (whole.FrameStore(n).State != FrameState::NotInLoad) {
            EXPECT_EQ(state.FrameStore(n).Text, whole.FrameStore(n).Text) << n;
        }
    }
}

TEST(Load, FrameOutOfTurnIsRefused)
{
    Load load;
    Frame frame;
    frame.Number = 2;
    EXPECT_THROW(load.Add(frame), std::logic_error);
    EXPECT_EQ(load.FrameCount(), 0);
}

// The window's store after pasted text: an empty text is a load with no
// frame; a frame not decoded writes its state and text and keeps the values.
TEST(Load, ShownInTheStoreAsTheWindowKeepsIt)
{
    TelemetryState state;
    ShowLoadInStore(LoadOfText("", "QIRE 01 02 03 04 05 06 07 08 09 0A 0B", TextKind::Pasted), state);
    EXPECT_EQ(state.FrameCount, 1);
    EXPECT_TRUE(state.FrameStore(1).Decoded());
    const double kept = state.FrameStore(1).Value[1];

    ShowLoadInStore(LoadOfText("", "QIRE 01\nQIRE 02", TextKind::Pasted), state);
    EXPECT_EQ(state.FrameCount, 2);
    EXPECT_EQ(state.FrameStore(1).State, FrameState::Incomplete);
    EXPECT_EQ(state.FrameStore(1).Text, "QIRE01");
    EXPECT_EQ(state.FrameStore(1).Value[1], kept);

    ShowLoadInStore(LoadOfText("", "", TextKind::Pasted), state);
    EXPECT_EQ(state.FrameCount, 0);
    EXPECT_FALSE(state.FrameStore(1).Decoded());
    EXPECT_EQ(state.FrameStore(1).State, FrameState::NotInLoad);
}

TEST(Load, StoreKeepsTheFirstHundredAndCountsTheRest)
{
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += std::string(kFrame) + " HI HI ";
    TelemetryState state;
    ShowLoadInStore(LoadOfText("", text, TextKind::Pasted), state);
    EXPECT_EQ(state.FrameCount, 150);
    EXPECT_EQ(state.KeptFrameCount(), 100);
    EXPECT_TRUE(state.FrameStore(100).Decoded());
}

}  // namespace
}  // namespace qire
