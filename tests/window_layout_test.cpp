// The main window as it starts: controls where the design puts them, its
// looks, menus, start-up state, File > Exit, and a rendering after a load.
#include "window_fixture.h"

#include "qire/window/picture_export.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QMenuBar>
#include <QPixmap>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace qire::test {
namespace {

using LayoutTest = WindowTest;

// Start-up state before any text is loaded. The comparisons are expectations rather than
// assertions, so one run reports every control that starts out wrong.
TEST_F(LayoutTest, StartUpFillsChannelLabelsAndLeavesEverythingElseEmpty)
{
    // Each name is padded with blanks to 19 characters and compared exactly, so the trailing
    // blanks are part of what is expected.
    const QStringList names = {"DTMF Command       ", "3.3 Volts          ", "5 Volts            ",
                               "Battery Voltage    ", "Main Bus Voltage   ", "Satellite Status   ",
                               "Temp Comm Board    ", "Temp Battery       ", "Battery Current    ",
                               "144 MHz S-Meter    ", "1.2 GHz S-Meter    ", "FET Status         "};
    const QStringList units = {"", "V", "V", "V", "V", "", "\u00B0C", "\u00B0C", "mA", "dBm", "dBm", ""};
    for (int c = 0; c < 12; ++c) {
        const QString row = QStringLiteral("_%1").arg(c);
        EXPECT_EQ(Get<QLabel>(control::ChannelName + row).text(), names[c]) << c;
        EXPECT_EQ(Get<QLabel>(control::ChannelUnit + row).text(), units[c]) << c;
        EXPECT_EQ(Box(control::ChannelValue, c).text(), QString()) << c;
        // Exactly one selector starts checked: channel 1, the 3.3 V row.
        EXPECT_EQ(Get<QRadioButton>(control::Selector + row).isChecked(), c == 1) << c;
    }
    // Joined without a separator, the texts give an empty string only when each of them is empty,
    // so one comparison covers the whole row of boxes.
    EXPECT_EQ(Texts(control::SatelliteFlag, 7).join(QString()), QString());
    EXPECT_EQ(Texts(control::FetFlag, 8).join(QString()), QString());
    EXPECT_FALSE(Navigator().isEnabled());
    // Even disabled, the navigator rests on 1, not 0, because frames are numbered from one; the
    // position box stays empty meanwhile.
    EXPECT_EQ(Navigator().value(), 1);
    EXPECT_EQ(Position(), QString());
    EXPECT_EQ(StatusLine(), QString());
    EXPECT_EQ(PasteBox().toPlainText(), QString());
    // Asks the window for its focus widget, not the application: this answer holds even while the
    // window is not the active one.
    EXPECT_EQ(window->focusWidget(), &PasteBox());
    EXPECT_EQ(Get<QGroupBox>(control::ChartGroup).title(), QString());
    EXPECT_TRUE(Get<QWidget>(control::PictureButton).isVisible());

    const QString programDir = QCoreApplication::applicationDirPath();
    // The image path is a folder and must keep its trailing slash, whereas the configuration path
    // below names a file beside the executable.
    EXPECT_EQ(QString::fromStdString(state.ImagePath), PictureExport::DefaultFolder() + "/");
    EXPECT_EQ(QString::fromStdString(state.ConfigPath), programDir + "/conf.ini");
    EXPECT_EQ(state.FrameCount, 0);
}

TEST_F(LayoutTest, ControlsSitWhereTheDesignPutsThem)
{
    // Left, top, width, height in twips within the container, as designed.
    struct Place {
        const char* name;
        int left, top, width, height;
    };
    // Positions count from the container's corner, not the window's: the chart's 120, 240 lies
    // inside the chart group, which itself starts at 120, 5040.
    const Place places[] = {
        {control::PasteBox, 120, 0, 10575, 1815},     {control::TelemetryGroup, 120, 1920, 3975, 3015},
        {control::SatelliteGroup, 4320, 1920, 3375, 3015}, {control::FetGroup, 7920, 1920, 2775, 3015},
        {control::ChartGroup, 120, 5040, 10575, 3975}, {control::Chart, 120, 240, 10335, 3615},
        {control::PictureButton, 120, 9120, 495, 255},  {control::StatusLine, 720, 9120, 7935, 255},
        {control::PositionBox, 8640, 9120, 735, 285},    {control::Navigator, 9480, 9120, 1215, 375},
        {"Option1_0", 240, 360, 255, 255},  {"Label1_10", 480, 2520, 1935, 255},
        {"Text1_6", 2520, 1560, 735, 285},  {"Label2_4", 3360, 1320, 375, 255},
        {"Option1_5", 120, 360, 255, 255},  {"Text1_5", 2040, 360, 1095, 285},
        {"Label3_0", 120, 840, 1695, 255},  {"Label3_1", 120, 1080, 1815, 255},
        {"Text3_6", 2040, 2280, 1095, 285}, {"Label1_11", 360, 360, 975, 255},
        {"Text1_11", 1560, 360, 975, 285},  {"Label2_11", 3240, 2520, 375, 255},
        {"Label4_0", 120, 840, 1575, 255},  {"Text4_7", 1920, 2520, 615, 285},
    };
    for (const Place& place : places) {
        // 15 twips make one pixel at 96 dpi. The paste box's 120, 0, 10575, 1815 becomes 8, 0,
        // 705, 121. Every value in the table divides evenly, so the integer division loses
        // nothing; a new entry should be a multiple of 15 too.
        const QRect expected(place.left / 15, place.top / 15, place.width / 15, place.height / 15);
        EXPECT_EQ(Get<QWidget>(place.name).geometry(), expected) << place.name;
    }
}

TEST_F(LayoutTest, WindowIsFixedWithoutMinimiseOrMaximiseAndCaptioned)
{
    EXPECT_EQ(Get<QWidget>(control::ClientArea).size(), QSize(720, 638));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    // The tool bar and the waterfall strip come beside the client area,
    // which is seen whole.
    EXPECT_EQ(Get<QWidget>(control::ClientScroll).size(), QSize(720, 638));
    // The separator between dock and central area takes height as well; its width depends on the
    // style, so it is asked for rather than written as a number.
    EXPECT_EQ(window->height(), window->menuBar()->height() + Get<QWidget>("ListenToolBar").height() + 638 +
                                    Get<QWidget>("ListenDock").height() + window->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent));
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // The text between the parentheses is left open; just the fixed start and the closing
    // parenthesis are checked.
    EXPECT_TRUE(window->windowTitle().startsWith("QIRE CW Telemetry Decoder ("));
    EXPECT_TRUE(window->windowTitle().endsWith(")"));
}

TEST_F(LayoutTest, ColoursAndFontsFollowTheDesign)
{
    const QColor grey(240, 240, 240);
    const QColor white(255, 255, 255);
    EXPECT_EQ(window->palette().color(QPalette::Window), grey);
    EXPECT_EQ(Get<QGroupBox>(control::SatelliteGroup).palette().color(QPalette::Window), grey);
    // Text fields paint their background with the Base role, containers with Window, hence the
    // different role from the checks above.
    for (const char* name : {control::PasteBox, control::StatusLine, control::PositionBox})
        EXPECT_EQ(Get<QWidget>(name).palette().color(QPalette::Base), grey) << name;
    for (const QString& name : {Numbered(control::ChannelValue, 0), Numbered(control::ChannelValue, 11),
                                Numbered(control::SatelliteFlag, 6), Numbered(control::FetFlag, 0)})
        EXPECT_EQ(Get<QWidget>(name).palette().color(QPalette::Base), white) << name.toStdString();

    const QFont paste = PasteBox().font();
    // family() returns the family asked for, not the one the system substitutes, so this holds on
    // machines without the font.
    EXPECT_EQ(paste.family(), "Courier New");
    EXPECT_EQ(paste.pointSizeF(), 9.0);
    for (const char* name : {control::TelemetryGroup, control::SatelliteGroup, control::FetGroup}) {
        EXPECT_EQ(Get<QWidget>(name).font().family(), "MS Sans Serif") << name;
        EXPECT_EQ(Get<QWidget>(name).font().pointSizeF(), 8.25) << name;
        EXPECT_TRUE(Get<QWidget>(name).font().bold()) << name;
    }
    EXPECT_EQ(Get<QWidget>(control::ChartGroup).font().pointSizeF(), 9.75);
    EXPECT_TRUE(Get<QWidget>(control::ChartGroup).font().bold());
    // A bold caption does not make the rows of its group bold.
    EXPECT_FALSE(Get<QWidget>(Numbered(control::ChannelName, 0)).font().bold());
    // Qt widgets inherit what they do not set themselves from their parent's font, so a change to
    // the group's font can reach these rows.
    EXPECT_FALSE(Box(control::SatelliteFlag, 0).font().bold());
    EXPECT_EQ(Get<QWidget>(control::Chart).toolTip(), "graphical value");
}

TEST_F(LayoutTest, MenusAreFileViewChartThenInfo)
{
    auto& file = Get<QMenu>(control::FileMenu);
    EXPECT_EQ(file.title(), "&File");
    QStringList items;
    for (QAction* action : file.actions())
        items << action->objectName() + "=" + action->text();
    // The lone "=" is the separator, which has neither object name nor text. The letters after &
    // are all different, so each mnemonic picks one item; a new item needs a free letter.
    EXPECT_EQ(items, QStringList({"MenuFileOpen=&Open", "MenuFileListen=&Listen", "ExportCsv=Export &CSV...",
                                  "SaveChartPicture=Save c&hart picture...", "CopyChartPicture=Cop&y chart picture", "=",
                                  "FileSharing=&Sharing...", "MenuFileExit=E&xit"}));
    // The positions used here rely on the order compared just above.
    EXPECT_EQ(file.actions().at(0)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(file.actions().at(1)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    EXPECT_EQ(file.actions().last()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

    QStringList topLevel;
    for (QAction* action : window->menuBar()->actions())
        topLevel << action->text();
    EXPECT_EQ(topLevel, QStringList({"&File", "&View", "&Chart", "&Info"}));
    // Info has no menu below it: it is a plain action on the bar that fires directly.
    EXPECT_EQ(Get<QAction>(control::InfoMenu).menu(), nullptr);
}

TEST_F(LayoutTest, ExitEndsTheProgramWithAnotherWindowOpen)
{
    QWidget other;  // stands for a second window such as an about window
    other.show();
    QTimer choose;
    choose.setSingleShot(true);
    // Exit is triggered from a timer because quitting before exec() runs has no effect; the zero
    // timeout fires once the loop is turning.
    QObject::connect(&choose, &QTimer::timeout, &choose, [this] { Get<QAction>(control::FileExit).trigger(); });
    // Only a safety net against a hang: an exit that does not end the loop
    // makes the loop end with 1 instead.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, &safety, [] { QCoreApplication::exit(1); });
    choose.start(0);
    safety.start(30000);
    // 0 means that File > Exit ended the loop; the open second window rules out an end by closing
    // the last window.
    EXPECT_EQ(QApplication::exec(), 0);
}

TEST_F(LayoutTest, RenderingAfterALoadIsTheClientArea)
{
    Paste(PassText(17));
    // Space checks the focused radio button as a user would, putting channel 6 on the chart.
    QTest::keyClick(&Get<QRadioButton>(Numbered(control::Selector, 6)), Qt::Key_Space);

    const QPixmap picture = Get<QWidget>(control::ClientArea).grab();
    const QString path = QStringLiteral(QIRE_PICTURE_DIR "/window_after_load.png");
    ASSERT_TRUE(picture.save(path)) << path.toStdString();
    // A pixmap's size is in device pixels, so this expects a device pixel ratio of 1; at 2 it
    // would be 1440 by 1276.
    EXPECT_EQ(picture.size(), QSize(720, 638));
    const QImage image = picture.toImage();
    // The button starts at x = 120 / 15 = 8, so x = 3 falls on bare background.
    EXPECT_EQ(image.pixelColor(3, 625), QColor(240, 240, 240));  // beside the "S" button
    // Reads the file back: an unreadable picture would give a null image of size 0 by 0.
    EXPECT_EQ(QImage(path).size(), QSize(720, 638));
}

}  // namespace
}  // namespace qire::test
