// The window by keyboard alone: Tab moves between controls, the menus open
// with Alt and their mnemonic, the navigator steps frames.
#include "window_fixture.h"

#include "qire/window/about_window.h"
#include "qire/window/log_opening.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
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
