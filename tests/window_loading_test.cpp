// A log is read on a thread of its own: the window answers meanwhile, a
// read that takes more than a moment shows the progress bar, Cancel keeps
// the last good load, and a log opened during a read replaces it. The read
// is held half way by a hook, not slowed by a huge file.
#include "window_fixture.h"

#include "qire/window/frames_table.h"
#include "qire/window/log_opening.h"
#include "qire/window/telemetry_owner.h"
#include "qire/window/work_progress.h"

#include <QAction>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace qire::test {
namespace {

class LoadingTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        QDir().mkpath(WorkDir() + "/logs");
        // Every read waits at its first chunk until the test lets it go on
        // or the read is stopped.
        window->Logs().SetChunkHook([this](const std::atomic<bool>& stopping) {
            ++chunks_;
            while (!release_ && !stopping)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    }
    void TearDown() override
    {
        release_ = true;
        WindowTest::TearDown();
    }

    // A log of `count` frames, one a line, padded with comment lines to at
    // least `bytes` so that it is read in several chunks.
    QString Log(const char* name, int count, int bytes = 0)
    {
        QByteArray content;
        for (int n = 1; n <= count; ++n)
            content += "DE QX0TLM " + FrameLine(n).toUtf8() + "\r\n";
        while (content.size() < bytes)
            content += "73 de the tracking station, nothing heard on this pass so far\r\n";
        const QString path = WorkDir() + "/logs/" + name;
        WriteFile(path, content);
        return path;
    }
    // A good load of three frames, frame 3 on display.
    void LoadThreeFramesAtFrameThree()
    {
        release_ = true;
        window->Logs().Open(Log("pass1.txt", 3));
        WaitForLoad();
        StepNavigator(2);
        ASSERT_EQ(Position(), "#3 / 3");
        release_ = false;
    }
    WorkProgress& Progress() const { return Get<WorkProgress>(QString(control::WorkProgress)); }
    bool WaitForBar() { return QTest::qWaitFor([this] { return Progress().isVisible(); }, 10000); }

    std::atomic<bool> release_{false};
    std::atomic<int> chunks_{0};
};

// While the read is held the window answers (the bar shows, counting the
// bytes read); Cancel leaves the last good load as it was, the status line
// saying so first.
TEST_F(LoadingTest, CancelKeepsTheLastGoodLoad)
{
    LoadThreeFramesAtFrameThree();
    const QString oldStatus = StatusLine();
    const QByteArray report = ReadFile(WorkDir() + "/logs/pass1.info");
    const QStringList values = Texts(control::ChannelValue, 12);
    QSignalSpy loads(&window->Owner(), &TelemetryOwner::LoadChanged);

    const QString big = Log("big.txt", 50, 400 * 1024);
    window->Logs().Open(big);
    EXPECT_TRUE(window->Logs().Loading());
    ASSERT_TRUE(WaitForBar()) << "the bar shows while the read is held";
    const auto& bar = Get<QProgressBar>(QString(control::WorkProgressBar));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.value() > 0; }));
    EXPECT_LT(bar.value(), bar.maximum() / 2) << "one chunk of 64 KiB out of 400 KiB";
    StepNavigator(-1);
    EXPECT_EQ(Position(), "#2 / 3") << "the last load can still be looked at";
    StepNavigator(1);

    QTest::mouseClick(&Get<QPushButton>(QString(control::WorkCancel)), Qt::LeftButton);
    WaitForLoad();

    EXPECT_FALSE(Progress().isVisible());
    EXPECT_EQ(loads.count(), 0);
    EXPECT_EQ(state.FrameCount, 3);
    EXPECT_EQ(Position(), "#3 / 3");
    EXPECT_EQ(Texts(control::ChannelValue, 12), values);
    EXPECT_EQ(QString::fromStdString(state.LogPath), WorkDir() + "/logs/pass1.txt");
    EXPECT_EQ(ReadFile(WorkDir() + "/logs/pass1.info"), report);
    EXPECT_EQ(StatusLine(), "Loading cancelled: " + big + "; " + oldStatus);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

// A read cancelled over pasted text leaves the paste's frames on display,
// and the next edit in the middle of the box decodes from its line on: the
// frames before and after it stay whole.
TEST_F(LoadingTest, CancelledLogLeavesThePasteToEditOn)
{
    Paste(PassText(4));
    ASSERT_EQ(state.FrameCount, 4);
    const QString big = Log("big.txt", 50, 400 * 1024);
    window->Logs().Open(big);
    ASSERT_TRUE(WaitForBar());
    QTest::mouseClick(&Get<QPushButton>(QString(control::WorkCancel)), Qt::LeftButton);
    WaitForLoad();
    EXPECT_TRUE(StatusLine().startsWith("Loading cancelled: " + big)) << StatusLine().toStdString();
    EXPECT_TRUE(window->Owner().PastedOnDisplay());
    EXPECT_EQ(window->Owner().Load().FrameCount(), 4);

    // Frame 2 loses its first field.
    const std::string_view content = PasteBox().Content();
    const std::size_t second = content.find("QIRE", content.find('\n')) + 5;
    ASSERT_LT(second, content.size());
    PasteBox().ReplaceRange(second, second + 3, {});
    ASSERT_EQ(state.FrameCount, 4) << PasteBox().toPlainText().toStdString();
    EXPECT_EQ(window->Owner().Load().FrameCount(), 4);
    EXPECT_TRUE(state.FrameStore(1).Decoded());
    EXPECT_EQ(state.FrameStore(2).State, FrameState::Incomplete);
    EXPECT_TRUE(state.FrameStore(3).Decoded());
    EXPECT_TRUE(state.FrameStore(4).Decoded());
    EXPECT_EQ(window->Owner().Load().Frames()[3].Record.Text, FrameLine(4).toStdString());
}

// Escape cancels a held read from wherever the keyboard is, the frames
// table (a window of its own or docked) included; once nothing runs,
// Escape is the focused control's own again.
TEST_F(LoadingTest, EscapeCancelsFromEveryFocus)
{
    LoadThreeFramesAtFrameThree();
    window->findChild<QAction*>(QStringLiteral("ViewFrames"))->trigger();
    ASSERT_TRUE(window->Frames().isVisible());
    const QList<QWidget*> focuses{&PasteBox(), &Navigator(), &window->Frames().View()};
    for (QWidget* focus : focuses) {
        SCOPED_TRACE(focus->objectName().toStdString());
        const QString big = Log("big.txt", 50, 400 * 1024);
        window->Logs().Open(big);
        ASSERT_TRUE(WaitForBar());
        focus->activateWindow();
        focus->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitForWindowActive(focus->window()));
        ASSERT_TRUE(focus->hasFocus());
        QTest::keyClick(focus, Qt::Key_Escape);
        WaitForLoad();
        EXPECT_FALSE(Progress().isVisible());
        EXPECT_EQ(StatusLine().left(19 + big.size()), "Loading cancelled: " + big) << StatusLine().toStdString();
        EXPECT_EQ(state.FrameCount, 3);
        EXPECT_EQ(Position(), "#3 / 3");
    }
    EXPECT_FALSE(Get<QShortcut>(QStringLiteral("WorkCancelKey")).isEnabled()) << "Escape is free again";
}

// A log opened while another is read replaces it: the first read stops,
// its frames never show, the second log's do.
TEST_F(LoadingTest, ASecondOpenReplacesTheReadGoingOn)
{
    LoadThreeFramesAtFrameThree();
    QSignalSpy loads(&window->Owner(), &TelemetryOwner::LoadChanged);
    window->Logs().Open(Log("first.txt", 7, 200 * 1024));
    ASSERT_TRUE(QTest::qWaitFor([this] { return chunks_ > 0; }));
    const QString second = Log("second.txt", 5);
    window->Logs().Open(second);
    EXPECT_TRUE(window->Logs().Loading());
    release_ = true;
    WaitForLoad();

    EXPECT_EQ(loads.count(), 1);
    EXPECT_EQ(state.FrameCount, 5);
    EXPECT_EQ(QString::fromStdString(state.LogPath), second);
    EXPECT_EQ(StatusLine(), second);
    EXPECT_TRUE(ReadFile(WorkDir() + "/logs/second.info").startsWith("DTMF Command"));
    EXPECT_FALSE(Progress().isVisible());
}

// The paste box changed while a log is read: the newer input wins, the
// read stops and the pasted frames stay on display.
TEST_F(LoadingTest, APasteDuringTheReadStopsIt)
{
    const QString log = Log("pass.txt", 6, 200 * 1024);
    window->Logs().Open(log);
    ASSERT_TRUE(QTest::qWaitFor([this] { return chunks_ > 0; }));
    Paste(PassText(2));
    WaitForLoad();

    EXPECT_EQ(state.FrameCount, 2);
    EXPECT_EQ(state.LogPath, "temp.txt");
    EXPECT_TRUE(StatusLine().startsWith("Loading cancelled: " + log)) << StatusLine().toStdString();
}

// As qire does with a log named on its command line: the window is shown,
// then the log opened. The window is up and drawn while the read is held,
// and the frames come once it goes on.
TEST_F(LoadingTest, StartUpLogIsReadWhileTheWindowShows)
{
    window.reset();
    TelemetryState startState;
    MainWindow start(startState, ProgramDir());
    start.Logs().SetChunkHook([this](const std::atomic<bool>& stopping) {
        while (!release_ && !stopping)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    start.show();
    start.Logs().Open(Log("start.txt", 4));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&start));
    EXPECT_TRUE(start.Logs().Loading());
    EXPECT_EQ(startState.FrameCount, 0);

    release_ = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !start.Logs().Loading(); }, 60000));
    EXPECT_EQ(startState.FrameCount, 4);
    EXPECT_EQ(start.findChild<QLineEdit*>(QString(control::PositionBox))->text(), "#1 / 4");
}

// A read that ends leaves no bar behind, and its frames show.
TEST_F(LoadingTest, AnEndedLoadLeavesNoBar)
{
    release_ = true;
    window->Logs().Open(Log("quick.txt", 2));
    WaitForLoad();
    EXPECT_FALSE(Progress().isVisible());
    EXPECT_FALSE(Progress().Busy());
    EXPECT_EQ(state.FrameCount, 2);
    EXPECT_EQ(Position(), "#1 / 2");
}

}  // namespace
}  // namespace qire::test
