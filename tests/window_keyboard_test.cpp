// The window by keyboard alone: Tab moves between controls, the menus open
// with Alt and their mnemonic, the navigator steps frames.
#include "window_fixture.h"

#include "qire/window/about_window.h"
#include "qire/window/log_opening.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace qire::test {
namespace {

using KeyboardTest = WindowTest;

// A log on display, the keyboard in the empty paste box: Tab leaves the box
// for the navigator and the log's frames stay.
TEST_F(KeyboardTest, TabLeavesThePasteBoxForTheNavigatorAndKeepsTheLog)
{
    QDir().mkpath(WorkDir() + "/logs");
    WriteFile(WorkDir() + "/logs/pass.txt", (FrameLine(1) + "\r\n" + FrameLine(2) + "\r\n" + FrameLine(3) + "\r\n").toUtf8());
    window->Logs().Open(WorkDir() + "/logs/pass.txt");
    WaitForLoad();
    ASSERT_EQ(state.FrameCount, 3);
    PasteBox().setFocus();
    ASSERT_TRUE(PasteBox().hasFocus());

    QTest::keyClick(&PasteBox(), Qt::Key_Tab);

    EXPECT_EQ(PasteBox().toPlainText(), "");
    EXPECT_EQ(state.FrameCount, 3);
    EXPECT_EQ(QString::fromStdString(state.LogPath), WorkDir() + "/logs/pass.txt");
    EXPECT_EQ(QApplication::focusWidget(), &Navigator());
}

TEST_F(KeyboardTest, AltFOpensTheFileMenuAndAltIShowsTheAboutWindow)
{
    PasteBox().setFocus();
    QTest::keyClick(&PasteBox(), Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), &Get<QMenu>(control::FileMenu));
    EXPECT_EQ(PasteBox().toPlainText(), "");
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();

    PasteBox().setFocus();
    QTest::keyClick(&PasteBox(), Qt::Key_I, Qt::AltModifier);
    const QList<AboutWindow*> abouts = window->findChildren<AboutWindow*>();
    ASSERT_EQ(abouts.size(), 1);
    EXPECT_TRUE(abouts.front()->isVisible());
    EXPECT_EQ(PasteBox().toPlainText(), "");
    abouts.front()->close();
}

// Notes every shortcut that reaches an action, and stops it there: the test
// sees which action a key fires without running it (no dialog, no exit).
class ShortcutCatcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        caught << watched;
        return true;
    }
    QList<QObject*> caught;
};

// The actions of the menus (and their sub-menus) that have a key of the window's.
QList<QAction*> MenuActionsWithKeys(const QMenuBar& bar)
{
    QList<QAction*> found;
    QList<QAction*> todo = bar.actions();
    while (!todo.isEmpty()) {
        QAction* action = todo.takeFirst();
        if (action->menu() != nullptr)
            todo << action->menu()->actions();
        else if (!action->shortcut().isEmpty() && action->shortcutContext() != Qt::WidgetShortcut &&
                 action->shortcutContext() != Qt::WidgetWithChildrenShortcut)
            found << action;
    }
    return found;
}

// Tab from the paste box round the window: every control that does
// something is a stop (the navigator, the chart, all twelve selectors),
// the value boxes are not; from every stop, every action of the menus
// fires by its key, whatever the focused control does with keys itself.
TEST_F(KeyboardTest, EveryMenuActionFiresByItsKeyFromEveryTabStop)
{
    Paste(PassText(3));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    PasteBox().setFocus();
    QList<QWidget*> stops;
    for (int i = 0; i < 200; ++i) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        if (stops.contains(focused))
            break;
        stops << focused;
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    QStringList names;
    for (const QWidget* stop : stops)
        names << stop->objectName();
    EXPECT_EQ(stops.front(), &PasteBox());
    EXPECT_TRUE(names.contains(QString(control::Navigator))) << names.join(' ').toStdString();
    EXPECT_TRUE(names.contains(QString(control::Chart))) << names.join(' ').toStdString();
    for (int c = 0; c < 12; ++c)
        EXPECT_TRUE(names.contains(Numbered(control::Selector, c))) << c << ": " << names.join(' ').toStdString();
    for (const QString& name : names) {
        EXPECT_FALSE(name.startsWith(QString(control::ChannelValue) + '_') ||
                     name.startsWith(QString(control::SatelliteFlag) + '_') || name.startsWith(QString(control::FetFlag) + '_'))
            << "a value box is a Tab stop: " << name.toStdString();
    }

    const QList<QAction*> actions = MenuActionsWithKeys(*window->menuBar());
    QStringList actionNames;
    for (const QAction* action : actions)
        actionNames << action->objectName();
    for (const char* expected : {"MenuFileOpen", "MenuFileListen", "ExportCsv", "SaveChartPicture", "CopyChartPicture",
                                 "MenuFileExit", "ViewFrames", "ChartTakeAllOff", "ChartZoomIn", "ChartZoomOut",
                                 "ChartResetZoom", "ChartFocus"})
        EXPECT_TRUE(actionNames.contains(QLatin1String(expected))) << expected;
    ShortcutCatcher catcher;
    for (QAction* action : actions)
        action->installEventFilter(&catcher);
    for (QWidget* stop : stops) {
        for (QAction* action : actions) {
            stop->setFocus(Qt::TabFocusReason);
            catcher.caught.clear();
            const QKeyCombination key = action->shortcut()[0];
            QTest::keyClick(stop, key.key(), key.keyboardModifiers());
            EXPECT_TRUE(catcher.caught.contains(action))
                << action->objectName().toStdString() << " (" << action->shortcut().toString().toStdString()
                << ") did not fire from " << stop->objectName().toStdString() << " ("
                << stop->metaObject()->className() << ")";
        }
    }
    EXPECT_EQ(state.FrameCount, 3) << "a key went into the paste box";
}

// The paste box's own keys: Ctrl+Y redoes beside the platform's redo key;
// an undo past a change too big for the history says so.
TEST_F(KeyboardTest, CtrlYRedoesAndAnUndoPastTheBoundSaysWhy)
{
    PasteBox().setFocus();
    QTest::keyClicks(&PasteBox(), "QIRE");
    QTest::keyClick(&PasteBox(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(PasteBox().toPlainText(), "");
    QTest::keyClick(&PasteBox(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(PasteBox().toPlainText(), "QIRE");

    PasteBox().ReplaceRange(0, PasteBox().ContentBytes(), QString(qsizetype(qire::PasteBox::UndoByteBudget) + 1, QLatin1Char('5')));
    QTest::keyClick(&PasteBox(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(PasteBox().ContentBytes(), qire::PasteBox::UndoByteBudget + 1);
    EXPECT_EQ(StatusLine(), "Nothing to undo: a change of more than 8 MiB cannot be undone");
}

struct KeyCase {
    const char* name;
    int from;  // the frame on display before the key
    Qt::Key key;
    int to;    // the frame on display after it

    friend void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }
};

class NavigatorKeyTest : public WindowTest, public ::testing::WithParamInterface<KeyCase> {};

// 25 frames: the navigator, reached with Tab from the paste box, steps by key.
TEST_P(NavigatorKeyTest, StepsFramesByKey)
{
    Paste(PassText(25));
    ASSERT_EQ(state.FrameCount, 25);
    QTest::keyClick(&PasteBox(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), &Navigator());
    Navigator().setValue(GetParam().from);
    ASSERT_EQ(Position(), QStringLiteral("#%1 / 25").arg(GetParam().from));

    QTest::keyClick(&Navigator(), GetParam().key);

    EXPECT_EQ(Position(), QStringLiteral("#%1 / 25").arg(GetParam().to));
    EXPECT_EQ(Box(control::ChannelValue, 5).text(),
              QString::number(GetParam().to, 2).rightJustified(8, QLatin1Char('0')))
        << "frame n carries status byte n";
}

const KeyCase kKeyCases[] = {
    {"RightStepsOn", 1, Qt::Key_Right, 2},       {"LeftStepsBack", 5, Qt::Key_Left, 4},
    {"LeftStopsAtTheFirst", 1, Qt::Key_Left, 1}, {"PageDownStepsTenOn", 3, Qt::Key_PageDown, 13},
    {"PageUpStepsTenBack", 13, Qt::Key_PageUp, 3}, {"PageDownStopsAtTheLast", 20, Qt::Key_PageDown, 25},
    {"PageUpStopsAtTheFirst", 4, Qt::Key_PageUp, 1}, {"HomeGoesToTheFirst", 17, Qt::Key_Home, 1},
    {"EndGoesToTheLast", 2, Qt::Key_End, 25},     {"DownStepsOn", 7, Qt::Key_Down, 8},
    {"UpStepsBack", 7, Qt::Key_Up, 6},
};

INSTANTIATE_TEST_SUITE_P(Keys, NavigatorKeyTest, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qire::test
