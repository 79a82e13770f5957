// The window's state owner: the one writer, and what it tells the views.
// Each action is watched through the owner's signals: a load is announced
// once and its frame shown once, moving the navigator shows a frame without
// a new load, and a load that fails announces nothing new.
#include "window_fixture.h"

#include "qire/window/log_opening.h"
#include "qire/window/telemetry_owner.h"

#include <QSignalSpy>

#include <functional>

namespace qire::test {
namespace {

class OwnerTest : public WindowTest {
protected:
    const TelemetryOwner& Owner() const { return window->Owner(); }

    struct Told {
        int loads, positions, frames, statuses;
        std::int64_t lastFrame;
    };

    // What the owner announced while `action` ran.
    Told Watch(const std::function<void()>& action) const
    {
        QSignalSpy loads(&Owner(), &TelemetryOwner::LoadChanged);
        QSignalSpy positions(&Owner(), &TelemetryOwner::PositionChanged);
        QSignalSpy frames(&Owner(), &TelemetryOwner::FrameShown);
        QSignalSpy statuses(&Owner(), &TelemetryOwner::StatusChanged);
        action();
        const std::int64_t last = frames.isEmpty() ? -1 : frames.last().at(0).value<std::int64_t>();
        return {static_cast<int>(loads.size()), static_cast<int>(positions.size()), static_cast<int>(frames.size()),
                static_cast<int>(statuses.size()), last};
    }
};

TEST_F(OwnerTest, ALoadIsAnnouncedOnceAndItsFrameShownOnce)
{
    const Told told = Watch([&] { Paste(PassText(3)); });
    EXPECT_EQ(told.loads, 1);
    EXPECT_EQ(told.positions, 0) << "frame 1 stays frame 1";
    EXPECT_EQ(told.frames, 1);
    EXPECT_EQ(told.lastFrame, 1);
    ASSERT_NE(Owner().ShownRecord(), nullptr);
    EXPECT_EQ(Owner().ShownRecord(), &state.FrameStore(1));
    EXPECT_EQ(Owner().Load().FrameCount(), 3);
    EXPECT_EQ(Owner().Status(), StatusLine());
}

TEST_F(OwnerTest, MovingTheNavigatorShowsAFrameWithoutANewLoad)
{
    Paste(PassText(3));
    const Told told = Watch([&] { StepNavigator(1); });
    EXPECT_EQ(told.loads, 0);
    EXPECT_EQ(told.positions, 1);
    EXPECT_EQ(told.frames, 1);
    EXPECT_EQ(told.lastFrame, 2);
    EXPECT_EQ(Owner().CurrentFrame(), 2);
    EXPECT_EQ(Owner().ShownRecord(), &state.FrameStore(2));
}

TEST_F(OwnerTest, AFailedLoadShowsTheLastGoodFrameAgainAndAnnouncesNoLoad)
{
    Paste(PassText(3));
    StepNavigator(2);
    MessageBoxSeen box;
    CloseNextMessageBox(box);
    const Told told = Watch([&] {
        window->Logs().Open(WorkDir() + "/missing.txt");
        WaitForLoad();
    });
    EXPECT_TRUE(box.seen);
    EXPECT_EQ(told.loads, 0);
    EXPECT_EQ(told.frames, 1) << "frame 3 shown again after the channel reset emptied its boxes";
    EXPECT_EQ(told.lastFrame, 3);
    EXPECT_EQ(state.FrameCount, 3);
    EXPECT_TRUE(Owner().Status().startsWith("Cannot open ")) << Owner().Status().toStdString();
    EXPECT_EQ(StatusLine(), Owner().Status());
}

}  // namespace
}  // namespace qire::test
