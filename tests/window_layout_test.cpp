// The main window as it starts: controls where the design puts them, its
// looks, menus, start-up state, File > Exit, and a rendering after a load.
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace qire::test {
namespace {

using LayoutTest = WindowTest;

TEST_F(LayoutTest, StartUpFillsChannelLabelsAndLeavesEverythingElseEmpty)
{
    const QStringList names = {"DTMF Command       ", "3.3 Volts          ", "5 Volts            ",
                               "Battery Voltage    ", "Main Bus Voltage   ", "Satellite Status   ",
                               "Temp Comm Board    ", "Temp Battery       ", "Battery Current    ",
                               "144 MHz S-Meter    ", "1.2 GHz S-Meter    ", "FET Status         "};
    const QStringList units = {"", "V", "V", "V", "V", "", "\u00B0C", "\u00B0C", "mA", "dBm", "dBm", ""};
    for (int c = 0; c < 12; ++c) {
        const QString row = QStringLiteral("_%1").arg(c);
        EXPECT_EQ(Get<QLabel>("Label1" + row).text(), names[c]) << c;
        EXPECT_EQ(Get<QLabel>("Label2" + row).text(), units[c]) << c;
        EXPECT_EQ(Box("Text1", c).text(), QString()) << c;
        EXPECT_EQ(Get<QRadioButton>("Option1" + row).isChecked(), c == 1) << c;
    }
    EXPECT_EQ(Texts("Text3", 7).join(QString()), QString());
    EXPECT_EQ(Texts("Text4", 8).join(QString()), QString());
    EXPECT_FALSE(Navigator().isEnabled());
    EXPECT_EQ(Navigator().value(), 1);
    EXPECT_EQ(Position(), QString());
    EXPECT_EQ(StatusLine(), QString());
    EXPECT_EQ(PasteBox().toPlainText(), QString());
    EXPECT_EQ(window->focusWidget(), &PasteBox());
    EXPECT_EQ(Get<QGroupBox>("Frame1").title(), QString());
    EXPECT_TRUE(Get<QWidget>("Command1").isVisible());

    const QString programDir = QCoreApplication::applicationDirPath();
    EXPECT_EQ(QString::fromStdString(state.ImagePath), programDir + "/");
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
    const Place places[] = {
        {"Text8", 120, 0, 10575, 1815},     {"Frame2", 120, 1920, 3975, 3015},
        {"Frame3", 4320, 1920, 3375, 3015}, {"Frame4", 7920, 1920, 2775, 3015},
        {"Frame1", 120, 5040, 10575, 3975}, {"MSChart1", 120, 240, 10335, 3615},
        {"Command1", 120, 9120, 495, 255},  {"Text7", 720, 9120, 7935, 255},
        {"Text2", 8640, 9120, 735, 285},    {"HScroll1", 9480, 9120, 1215, 375},
        {"Option1_0", 240, 360, 255, 255},  {"Label1_10", 480, 2520, 1935, 255},
        {"Text1_6", 2520, 1560, 735, 285},  {"Label2_4", 3360, 1320, 375, 255},
        {"Option1_5", 120, 360, 255, 255},  {"Text1_5", 2040, 360, 1095, 285},
        {"Label3_0", 120, 840, 1695, 255},  {"Label3_1", 120, 1080, 1815, 255},
        {"Text3_6", 2040, 2280, 1095, 285}, {"Label1_11", 360, 360, 975, 255},
        {"Text1_11", 1560, 360, 975, 285},  {"Label2_11", 3240, 2520, 375, 255},
        {"Label4_0", 120, 840, 1575, 255},  {"Text4_7", 1920, 2520, 615, 285},
    };
    for (const Place& place : places) {
        const QRect expected(place.left / 15, place.top / 15, place.width / 15, place.height / 15);
        EXPECT_EQ(Get<QWidget>(place.name).geometry(), expected) << place.name;
    }
}

TEST_F(LayoutTest, WindowIsFixedWithoutMinimiseOrMaximiseAndCaptioned)
{
    EXPECT_EQ(Get<QWidget>("ClientArea").size(), QSize(720, 638));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->height(), window->menuBar()->height() + 638);
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowTitle().startsWith("QIRE CW Telemetry Decoder ("));
    EXPECT_TRUE(window->windowTitle().endsWith(")"));
}

TEST_F(LayoutTest, ColoursAndFontsFollowTheDesign)
{
    const QColor grey(240, 240, 240);
    const QColor white(255, 255, 255);
    EXPECT_EQ(window->palette().color(QPalette::Window), grey);
    EXPECT_EQ(Get<QGroupBox>("Frame3").palette().color(QPalette::Window), grey);
    for (const char* name : {"Text8", "Text7", "Text2"})
        EXPECT_EQ(Get<QWidget>(name).palette().color(QPalette::Base), grey) << name;
    for (const char* name : {"Text1_0", "Text1_11", "Text3_6", "Text4_0"})
        EXPECT_EQ(Get<QWidget>(name).palette().color(QPalette::Base), white) << name;

    const QFont paste = PasteBox().font();
    EXPECT_EQ(paste.family(), "Courier New");
    EXPECT_EQ(paste.pointSizeF(), 9.0);
    for (const char* name : {"Frame2", "Frame3", "Frame4"}) {
        EXPECT_EQ(Get<QWidget>(name).font().family(), "MS Sans Serif") << name;
        EXPECT_EQ(Get<QWidget>(name).font().pointSizeF(), 8.25) << name;
        EXPECT_TRUE(Get<QWidget>(name).font().bold()) << name;
    }
    EXPECT_EQ(Get<QWidget>("Frame1").font().pointSizeF(), 9.75);
    EXPECT_TRUE(Get<QWidget>("Frame1").font().bold());
    // A bold caption does not make the rows of its group bold.
    EXPECT_FALSE(Get<QWidget>("Label1_0").font().bold());
    EXPECT_FALSE(Box("Text3", 0).font().bold());
    EXPECT_EQ(Get<QWidget>("MSChart1").toolTip(), "graphical value");
}

TEST_F(LayoutTest, MenusAreFileWithOpenAndExitThenInfo)
{
    auto& file = Get<QMenu>("MnuFile");
    EXPECT_EQ(file.title(), "File");
    QStringList items;
    for (QAction* action : file.actions())
        items << action->objectName() + "=" + action->text();
    EXPECT_EQ(items, QStringList({"MenuFileOpen=Open", "MenuFileExit=Exit"}));

    QStringList topLevel;
    for (QAction* action : window->menuBar()->actions())
        topLevel << action->text();
    EXPECT_EQ(topLevel, QStringList({"File", "Info"}));
    EXPECT_EQ(Get<QAction>("MnuInfo").menu(), nullptr);
}

TEST_F(LayoutTest, ExitEndsTheProgramWithAnotherWindowOpen)
{
    QWidget other;  // stands for a second window such as an about window
    other.show();
    QTimer choose;
    choose.setSingleShot(true);
    QObject::connect(&choose, &QTimer::timeout, &choose, [this] { Get<QAction>("MenuFileExit").trigger(); });
    // Only a safety net against a hang: an exit that does not end the loop
    // makes the loop end with 1 instead.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, &safety, [] { QCoreApplication::exit(1); });
    choose.start(0);
    safety.start(30000);
    EXPECT_EQ(QApplication::exec(), 0);
}

TEST_F(LayoutTest, RenderingAfterALoadIsTheClientArea)
{
    Paste(PassText(17));
    QTest::keyClick(&Get<QRadioButton>("Option1_6"), Qt::Key_Space);

    const QPixmap picture = Get<QWidget>("ClientArea").grab();
    const QString path = QStringLiteral(QIRE_PICTURE_DIR "/window_after_load.png");
    ASSERT_TRUE(picture.save(path)) << path.toStdString();
    EXPECT_EQ(picture.size(), QSize(720, 638));
    const QImage image = picture.toImage();
    EXPECT_EQ(image.pixelColor(3, 625), QColor(240, 240, 240));  // beside the "S" button
    EXPECT_EQ(QImage(path).size(), QSize(720, 638));
}

}  // namespace
}  // namespace qire::test
