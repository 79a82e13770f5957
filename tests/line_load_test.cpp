// The load of a text changed a line at a time (the paste box's): after
// every change it holds the frames that the whole text gives when decoded
// afresh, though it read only the lines from the first one changed, and the
// frames before the number it returns are those it held before.
#include "qire/loading/line_load.h"

#include "qire/telemetry/load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace qire {
namespace {

using Lines = std::vector<std::string>;

// A whole frame whose status field is `status`.
std::string FrameLine(int status)
{
    char field[3];
    std::snprintf(field, sizeof field, "%02X", status & 0xFF);
    return std::string("DE QX0TLM QIRE 89 CF AD 91 ") + field + " 2D 2E A0 50 B4 E2";
}

std::string Joined(const Lines& lines)
{
    std::string text;
    for (std::size_t n = 0; n < lines.size(); ++n)
        text += (n == 0 ? "" : "\n") + lines[n];
    return text;
}

// The frames compared by what the window shows of them.
void ExpectSameFrames(const Load& load, const Load& expected)
{
    ASSERT_EQ(load.FrameCount(), expected.FrameCount());
    ASSERT_EQ(load.Frames().size(), expected.Frames().size());
    for (std::size_t n = 0; n < expected.Frames().size(); ++n) {
        const Frame& got = load.Frames()[n];
        const Frame& want = expected.Frames()[n];
        EXPECT_EQ(got.Number, want.Number) << "frame " << n + 1;
        EXPECT_EQ(got.Record.State, want.Record.State) << "frame " << n + 1;
        EXPECT_EQ(got.Record.Text, want.Record.Text) << "frame " << n + 1;
        // Values count only in a frame that has them (the store keeps its
        // old ones for any other).
        if (want.Record.HasValues()) {
            EXPECT_EQ(got.Record.Value, want.Record.Value) << "frame " << n + 1;
            EXPECT_EQ(got.Record.KnownChannels, want.Record.KnownChannels) << "frame " << n + 1;
        }
    }
}

class LineLoadTest : public ::testing::Test {
protected:
    // Tells the load that lines from `firstChanged` on changed, noting the
    // lowest line it reads; then checks it against the whole text decoded
    // afresh and the frames it said it kept against those held before.
    std::int64_t Update(LineLoad& load, std::size_t firstChanged)
    {
        const Load before = load.Load();
        lowestRead_ = lines_.size();
        const std::int64_t changedFrom = load.Update(firstChanged, lines_.size(), [&](std::size_t n) {
            lowestRead_ = std::min(lowestRead_, n);
            return std::string_view(lines_.at(n));
        });
        ExpectSameFrames(load.Load(), LoadOfText("", Joined(lines_), TextKind::Pasted, load.Load().KeepLimit()));
        EXPECT_GE(changedFrom, 1);
        for (const Frame& frame : before.Frames()) {
            if (frame.Number >= changedFrom)
                break;
            if (frame.Number > static_cast<std::int64_t>(load.Load().Frames().size())) {
                ADD_FAILURE() << "frame " << frame.Number << " is before the change and gone";
                break;
            }
            EXPECT_EQ(load.Load().Frames()[static_cast<std::size_t>(frame.Number - 1)].Record.Text, frame.Record.Text)
                << "frame " << frame.Number << " is before the change";
        }
        return changedFrom;
    }

    Lines lines_;
    std::size_t lowestRead_ = 0;
};

// One text edited step by step, as a user and a live decoder would: each
// step changes the lines and says the first one it touched.
TEST_F(LineLoadTest, EveryChangeLeavesTheFramesOfTheWholeText)
{
    struct Step {
        const char* name;
        std::function<std::size_t(Lines&)> change;  // returns the first line changed
        std::int64_t changedFrom;                    // the first frame decoded again
        std::int64_t frames;                         // frames of the text after it
    };
    const Step steps[] = {
        {"FirstRead",
         [](Lines& l) {
             l = {FrameLine(1), "73 de the station", FrameLine(2), FrameLine(3), "", FrameLine(4), FrameLine(5)};
             return std::size_t{0};
         },
         1, 5},
        {"TypedAtTheEndOfTheLastLine", [](Lines& l) { l[6] += " 73"; return std::size_t{6}; }, 5, 5},
        {"LineAddedAtTheEnd", [](Lines& l) { l.push_back("QIRE 01"); return std::size_t{6}; }, 5, 6},
        {"MiddleLineDamaged", [](Lines& l) { l[2].resize(20); return std::size_t{2}; }, 2, 6},
        {"LinesInsertedInTheMiddle",
         [](Lines& l) {
             l.insert(l.begin() + 3, {FrameLine(6), FrameLine(7)});
             return std::size_t{3};
         },
         3, 8},
        {"LinesDeletedInTheMiddle",
         [](Lines& l) {
             l.erase(l.begin() + 1, l.begin() + 5);
             return std::size_t{1};
         },
         2, 5},
        {"SecondFrameOnTheFirstLine", [](Lines& l) { l[0] += " HI HI " + FrameLine(8); return std::size_t{0}; }, 1, 6},
        {"EverythingDeleted", [](Lines& l) { l = {""}; return std::size_t{0}; }, 1, 0},
    };
    LineLoad load("temp.txt");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const std::size_t first = step.change(lines_);
        EXPECT_EQ(Update(load, first), step.changedFrom);
        EXPECT_EQ(load.Load().FrameCount(), step.frames);
        EXPECT_EQ(lowestRead_, first) << "lines before the change are not read again";
        if (HasFatalFailure())
            return;
    }
    EXPECT_EQ(load.Load().Source(), "temp.txt");
}

// The box emptied for a log while the text was held elsewhere, or a load
// cut off (a log shown, its read cancelled): after Clear the next update
// reads every line, whatever line its caller names.
TEST_F(LineLoadTest, AfterClearTheWholeTextIsRead)
{
    LineLoad load("temp.txt");
    lines_ = {FrameLine(1), FrameLine(2), FrameLine(3)};
    Update(load, 0);
    load.Clear();
    EXPECT_EQ(load.Load().FrameCount(), 0);
    EXPECT_TRUE(load.Load().Frames().empty());

    lines_ = {FrameLine(4), FrameLine(5), FrameLine(6), FrameLine(7)};
    EXPECT_EQ(Update(load, 3), 1);
    EXPECT_EQ(lowestRead_, 0u);
    EXPECT_EQ(load.Load().FrameCount(), 4);
}

// More frames than the load keeps: all are counted, the first ones kept, and
// an edit past the kept frames leaves them; one among them changes them.
TEST_F(LineLoadTest, KeepsItsLimitWhileEditedPastIt)
{
    for (int n = 1; n <= 150; ++n)
        lines_.push_back(FrameLine(n));
    LineLoad load("temp.txt", 100);
    Update(load, 0);
    EXPECT_EQ(load.Load().FrameCount(), 150);
    EXPECT_EQ(load.Load().Frames().size(), 100u);

    lines_[120].resize(20);
    EXPECT_EQ(Update(load, 120), 121);
    EXPECT_EQ(lowestRead_, 120u);
    lines_[50].resize(20);
    EXPECT_EQ(Update(load, 50), 51);
    EXPECT_EQ(load.Load().Frames()[50].Record.State, FrameState::Incomplete);
    EXPECT_EQ(load.Load().FrameCount(), 150);
}

}  // namespace
}  // namespace qire
