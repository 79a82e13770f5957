// The window and the screen it is shown on: it lies wholly inside the
// screen's available area, and what does not fit can be scrolled to. ctest
// runs these on a roomy screen and again at 200 % scale.
#include "window_fixture.h"

#include "qire/window/frames_table.h"

#include <QAction>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

namespace qire::test {
namespace {

using ScreenTest = WindowTest;

QString Text(const QRect& r)
{
    return QStringLiteral("(%1, %2) %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

TEST_F(ScreenTest, WindowLiesInsideTheAvailableArea)
{
    const QRect available = window->screen()->availableGeometry();
    const QRect outer = window->frameGeometry();
    EXPECT_TRUE(available.contains(outer)) << Text(outer).toStdString() << " on " << Text(available).toStdString();
    EXPECT_TRUE(available.contains(window->menuBar()->mapToGlobal(QPoint(0, 0))));
    // Where the screen has room (1024 x 768 is enough, the listening strip
    // beside the client area), the window keeps its fixed size; where it
    // has not, it opens maximised and the client area scrolls in it.
    const bool roomy = available.width() >= 1024 && available.height() >= 768;
    if (roomy) {
        EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the window keeps a fixed size";
        EXPECT_FALSE(window->isMaximized());
    } else {
        EXPECT_TRUE(window->isMaximized()) << Text(outer).toStdString() << " on " << Text(available).toStdString();
    }
}

// The listening strip and the frames table go and come back through the
// View menu; the window's fixed size follows, and the choice is kept for
// the next window.
TEST_F(ScreenTest, StripsCanBeHiddenAndShownAgainAndAreRemembered)
{
    QAction& strip = Get<QAction>(QStringLiteral("ViewListenStrip"));
    QWidget& dock = Get<QWidget>(QStringLiteral("ListenDock"));
    ASSERT_TRUE(dock.isVisible());
    const QSize size = window->size();
    strip.trigger();
    EXPECT_FALSE(dock.isVisible());
    if (!window->isMaximized()) {
        // Narrower for a strip beside the client area, lower for one under it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->width() < size.width() || window->height() < size.height(); }, 5000));
    }
    QTest::qWait(50);
    window.reset();
    window = std::make_unique<MainWindow>(state, ProgramDir());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_FALSE(Get<QWidget>(QStringLiteral("ListenDock")).isVisible()) << "the hidden strip came back by itself";
    Get<QAction>(QStringLiteral("ViewListenStrip")).trigger();
    EXPECT_TRUE(Get<QWidget>(QStringLiteral("ListenDock")).isVisible());
}

// View > Frames never puts the table over the window (its chart, status
// line and Cancel): it stands beside it where the screen has room, and is
// docked, taking its own part of the window, where it has not.
TEST_F(ScreenTest, TheFramesTableLeavesTheWindowUncovered)
{
    Paste(PassText(3));
    const QRect available = window->screen()->availableGeometry();
    const QRect outer = window->frameGeometry();
    Get<QAction>(QStringLiteral("ViewFrames")).trigger();
    FramesTable& table = window->Frames();
    ASSERT_TRUE(table.isVisible());
    QCoreApplication::processEvents();
    if (table.isFloating()) {
        EXPECT_FALSE(table.frameGeometry().intersects(window->frameGeometry()))
            << Text(table.frameGeometry()).toStdString() << " over " << Text(window->frameGeometry()).toStdString();
        EXPECT_TRUE(available.contains(table.frameGeometry())) << Text(table.frameGeometry()).toStdString();
    } else {
        EXPECT_NE(window->dockWidgetArea(&table), Qt::NoDockWidgetArea);
        EXPECT_FALSE(table.geometry().intersects(window->centralWidget()->geometry()))
            << Text(table.geometry()).toStdString() << " over " << Text(window->centralWidget()->geometry()).toStdString();
    }
    // Where there is room for half its width beside the window, it goes there.
    if (available.right() - outer.right() - 8 >= 480) {
        EXPECT_TRUE(table.isFloating());
        EXPECT_GT(table.frameGeometry().left(), outer.right());
    }
}

// On a screen of 1024 x 768 or more the whole client area shows at once,
// the status line and the navigator included, with the listening strip
// shown (beside it where the screen is too short for it underneath).
TEST_F(ScreenTest, TheWholeClientAreaShowsWithTheStripFrom1024x768)
{
    const QRect available = window->screen()->availableGeometry();
    if (available.width() < 1024 || available.height() < 768)
        GTEST_SKIP() << "a screen smaller than 1024 x 768: the client area scrolls (test below)";
    QWidget& strip = Get<QWidget>(QStringLiteral("ListenDock"));
    ASSERT_TRUE(strip.isVisible());
    auto& scroll = Get<QScrollArea>(control::ClientScroll);
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(scroll.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(scroll.verticalScrollBar()->maximum(), 0);
    for (QWidget* bottom : {static_cast<QWidget*>(&Navigator()), &Get<QWidget>(control::StatusLine)}) {
        const QRect seen(bottom->mapTo(scroll.viewport(), QPoint(0, 0)), bottom->size());
        EXPECT_TRUE(scroll.viewport()->rect().contains(seen)) << bottom->objectName().toStdString() << " at "
                                                              << Text(seen).toStdString();
    }
    EXPECT_FALSE(strip.geometry().intersects(scroll.geometry())) << Text(strip.geometry()).toStdString();
    EXPECT_TRUE(available.contains(window->frameGeometry())) << Text(window->frameGeometry()).toStdString();
}

TEST_F(ScreenTest, EveryPartOfTheClientAreaCanBeScrolledTo)
{
    auto& scroll = Get<QScrollArea>(control::ClientScroll);
    QWidget& client = Get<QWidget>(control::ClientArea);
    EXPECT_EQ(client.size(), QSize(720, 638));
    const QSize view = scroll.viewport()->size();
    EXPECT_EQ(scroll.horizontalScrollBar()->maximum(), std::max(0, 720 - view.width()));
    EXPECT_EQ(scroll.verticalScrollBar()->maximum(), std::max(0, 638 - view.height()));

    // The navigator at the bottom right is brought into view.
    QWidget& navigator = Navigator();
    scroll.ensureWidgetVisible(&navigator, 0, 0);
    const QRect seen(navigator.mapTo(scroll.viewport(), QPoint(0, 0)), navigator.size());
    EXPECT_TRUE(scroll.viewport()->rect().contains(seen)) << Text(seen).toStdString();
}

}  // namespace
}  // namespace qire::test
