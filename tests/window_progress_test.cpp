// The bar and Cancel button for long work, in the main window's status area.
#include "window_fixture.h"

#include "qire/window/work_progress.h"

#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace qire::test {
namespace {

// Drives the progress widget by hand through Begin, SetFraction and End, with no real work behind
// it, and checks what the user would see and which signal comes out. Showing depends on the event
// loop, so a test that needs the widget on screen waits for it after Begin.
class WorkProgressTest : public WindowTest {
protected:
    WorkProgress& Progress() const { return Get<WorkProgress>(QString(control::WorkProgress)); }
    QProgressBar& Bar() const { return Get<QProgressBar>(QString(control::WorkProgressBar)); }
    QPushButton& CancelButton() const { return Get<QPushButton>(QString(control::WorkCancel)); }
};

// Hidden until work has run for a moment; then bar and Cancel over the
// status line, inside the client area; End hides it.
TEST_F(WorkProgressTest, ShowsAfterADelayOverTheStatusLineAndHidesAtTheEnd)
{
    EXPECT_FALSE(Progress().isVisible());
    EXPECT_FALSE(Progress().Busy());
    EXPECT_EQ(CancelButton().text(), "Cancel");

    Progress().Begin(QStringLiteral("Reading pass.txt"));
    EXPECT_TRUE(Progress().Busy());
    EXPECT_FALSE(Progress().isVisible()) << "not at once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return Progress().isVisible(); }));
    // geometry() is relative to the parent widget, so this comparison means something only while
    // both widgets share one parent.
    const QRect status = Get<QLineEdit>(QString(control::StatusLine)).geometry();
    EXPECT_TRUE(status.intersects(Progress().geometry()));
    EXPECT_TRUE(Progress().parentWidget()->rect().contains(Progress().geometry()));

    Progress().SetFraction(-1);
    EXPECT_EQ(Bar().maximum(), 0) << "unknown: busy bar";
    Progress().SetFraction(0.25);
    // The ratio keeps the check free of the bar's scale: 250 of 1000 would pass. A maximum still 0
    // from the busy state would give NaN and fail.
    EXPECT_EQ(static_cast<double>(Bar().value()) / Bar().maximum(), 0.25);
    EXPECT_TRUE(Bar().text().startsWith("Reading pass.txt")) << Bar().text().toStdString();

    Progress().End();
    EXPECT_FALSE(Progress().isVisible());
    EXPECT_FALSE(Progress().Busy());
}

TEST_F(WorkProgressTest, WorkEndedBeforeTheDelayNeverShows)
{
    // With no delay, only End can keep the widget hidden, as no events run between Begin and End.
    Progress().SetShowDelay(std::chrono::milliseconds(0));
    Progress().Begin(QStringLiteral("quick"));
    Progress().End();
    // Gives a show left pending by Begin its chance to happen, the second pass catching one queued
    // during the first.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Progress().isVisible());
}

TEST_F(WorkProgressTest, CancelAndEscapeAskToStop)
{
    QSignalSpy asked(&Progress(), &WorkProgress::CancelRequested);
    Progress().SetShowDelay(std::chrono::milliseconds(0));
    Progress().Begin(QStringLiteral("work"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Progress().isVisible(); }));
    QTest::mouseClick(&CancelButton(), Qt::LeftButton);
    EXPECT_EQ(asked.count(), 1);
    // No End came after the click, so a second request within the same work must be signalled too.
    QTest::keyClick(&Progress(), Qt::Key_Escape);
    EXPECT_EQ(asked.count(), 2);
}

}  // namespace
}  // namespace qire::test
