// The window and the screen it is shown on: it lies wholly inside the
// screen's available area, and what does not fit can be scrolled to. ctest
// runs these on a roomy screen and again at 200 % scale.
#include "window_fixture.h"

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
    // Where the screen has room, the window keeps its fixed size; where it
    // has not, it opens maximised and the client area scrolls in it.
    const bool roomy = available.height() >= 900;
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
    const int height = window->height();
    strip.trigger();
    EXPECT_FALSE(dock.isVisible());
    if (!window->isMaximized()) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->height() < height; }, 5000));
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
