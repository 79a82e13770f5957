// Log files through the window (File > Open, a dropped file, the command
// line), the settings file, the picture button with its converter, and the
// about window.
#include "window_fixture.h"

#include "qire/output/frame_report.h"
#include "qire/window/about_window.h"
#include "qire/window/log_opening.h"
#include "qire/window/picture_export.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace qire::test {
namespace {

void WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a message box said, once the test has closed it.
struct MessageBoxSeen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool seen = false;
};

// Closes the next message box as soon as it is up, noting what it said.
void CloseNextMessageBox(MessageBoxSeen& seen)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        seen = {box->windowTitle(), box->text(), box->icon(), true};
        box->accept();
        timer->deleteLater();
    });
    timer->start();
}

const QByteArray kFrame1 = "DE QX0TLM QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2";
const QByteArray kFrame2 = "QIRE 01 02 03 04 05 06 07 08 09 0A 0B";

class LogWindowTest : public WindowTest {
protected:
    QString Log(const char* name, const QByteArray& content)
    {
        const QString path = WorkDir() + "/logs/" + name;
        QDir().mkpath(WorkDir() + "/logs");
        WriteFile(path, content);
        return path;
    }

    void OpenWithDialogAnswer(const QString& answer)
    {
        window->Logs().SetChooser([answer](QWidget*) { return answer; });
        window->findChild<QAction*>(QStringLiteral("MenuFileOpen"))->trigger();
    }

    // A good load of three frames, the second too short, navigator at 3.
    void LoadThreeFrames()
    {
        OpenWithDialogAnswer(Log("pass1.txt", kFrame1 + " HIHI\r\n" + kFrame2.left(35) + "\r\n" + kFrame2 + "\r\n"));
        StepNavigator(2);
        ASSERT_EQ(Position(), "#3 / 3");
    }
};

TEST_F(LogWindowTest, OpenDecodesTheLogAndWritesTheReportBesideIt)
{
    OpenWithDialogAnswer(Log("pass1.txt", kFrame1 + " HIHI\r\n" + kFrame2.left(35) + "\r\n" + kFrame2 + "\r\n"));
    EXPECT_EQ(state.FrameCount, 3);
    EXPECT_EQ(state.FrameStore(2).State, FrameState::Incomplete);
    EXPECT_EQ(Position(), "#1 / 3");
    EXPECT_EQ(Box("Text1", 1).text(), "3.31");
    EXPECT_EQ(StatusLine(), WorkDir() + "/logs/pass1.txt");
    EXPECT_EQ(QString::fromStdString(state.LogPath), WorkDir() + "/logs/pass1.txt");
    const QByteArray report = ReadFile(WorkDir() + "/logs/pass1.info");
    EXPECT_TRUE(report.startsWith("DTMF Command       : 0.00 \r\n3.3 Volts          : 3.31 V\r\n")) << report.left(80).toStdString();
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor) << "busy pointer restored";

    StepNavigator(1);
    EXPECT_EQ(ReadFile(WorkDir() + "/logs/pass1.info"), "Frame 2 is incomplete: QIRE0102030405060708090A\r\n");
    EXPECT_EQ(StatusLine(), "Frame 2 is incomplete: QIRE0102030405060708090A");
}

TEST_F(LogWindowTest, CancelEmptiesStatusAndFirstFourValuesOnly)
{
    LoadThreeFrames();
    const QString fet = Box("Text1", 11).text();
    OpenWithDialogAnswer({});
    EXPECT_EQ(StatusLine(), "");
    for (int c = 0; c <= 3; ++c)
        EXPECT_EQ(Box("Text1", c).text(), "") << c;
    EXPECT_EQ(Box("Text1", 4).text(), "0.14");
    EXPECT_EQ(Box("Text1", 11).text(), fet);
    EXPECT_TRUE(state.LogPath.empty());
    EXPECT_EQ(state.FrameCount, 3);
    EXPECT_EQ(Position(), "#3 / 3");
}

TEST_F(LogWindowTest, EmptyLogIsALoadWithoutFrames)
{
    LoadThreeFrames();
    OpenWithDialogAnswer(Log("empty.txt", ""));
    EXPECT_EQ(state.FrameCount, 0);
    EXPECT_EQ(Box("Text1", 1).text(), "");
}

struct FailureCase {
    const char* name;
    const char* log;     // under the logs folder
    const char* reason;  // part of the message
};

class LogFailureTest : public LogWindowTest, public ::testing::WithParamInterface<FailureCase> {};

// The message box and the status line name the file and the reason; the
// window goes on showing the last good load.
TEST_P(LogFailureTest, SaysWhyAndKeepsTheLastGoodLoad)
{
    LoadThreeFrames();
    const QString report = WorkDir() + "/logs/pass1.info";
    const QByteArray reportBefore = ReadFile(report);
    QDir().mkpath(WorkDir() + "/logs/folder.txt");
    ASSERT_EQ(mkfifo(QFile::encodeName(WorkDir() + "/logs/pipe.txt").constData(), 0600), 0);
    Log("locked.txt", kFrame2);
    QDir().mkpath(WorkDir() + "/logs/locked.info");

    MessageBoxSeen box;
    CloseNextMessageBox(box);
    OpenWithDialogAnswer(WorkDir() + "/logs/" + GetParam().log);

    ASSERT_TRUE(box.seen);
    EXPECT_TRUE(box.text.contains(GetParam().reason)) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(WorkDir() + "/logs/")) << box.text.toStdString();
    EXPECT_EQ(StatusLine(), box.text);
    EXPECT_EQ(state.FrameCount, 3);
    EXPECT_EQ(Position(), "#3 / 3");
    EXPECT_EQ(Box("Text1", 1).text(), "0.02") << "frame 3 shown again";
    EXPECT_EQ(QString::fromStdString(state.ReportPath), report);
    EXPECT_EQ(ReadFile(report), reportBefore);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

const FailureCase kFailureCases[] = {
    {"MissingFile", "missing.txt", "No such file or directory"},
    {"Directory", "folder.txt", "Is a directory"},
    {"Fifo", "pipe.txt", "not a regular file"},
    {"UnwritableReport", "locked.txt", "locked.info"},
};

INSTANTIATE_TEST_SUITE_P(Loads, LogFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                             return std::string(info.param.name);
                         });

struct ChangedFileCase {
    const char* name;
    const char* log;  // chosen in the dialog; pass1.txt is the last good load's own log
    // What happens to the chosen log between the dialog and the read.
    void (*change)(const QString& log);
    const char* reason;

    friend void PrintTo(const ChangedFileCase& c, std::ostream* out) { *out << c.name; }
};

class LogChangedAfterDialogTest : public LogWindowTest, public ::testing::WithParamInterface<ChangedFileCase> {
protected:
    QList<QPointF> ChartPoints() const
    {
        auto* series = qobject_cast<QLineSeries*>(Get<QChartView>("MSChart1").chart()->series().value(0));
        return series != nullptr ? series->points() : QList<QPointF>();
    }
};

// The file was there when the user chose it and is gone or unreadable when
// it is read: the load fails with the reason, and the window, its chart and
// its report stay those of the last good load.
TEST_P(LogChangedAfterDialogTest, LoadFailsAndTheLastGoodLoadStays)
{
    LoadThreeFrames();
    const QString report = WorkDir() + "/logs/pass1.info";
    const QByteArray reportBefore = ReadFile(report);
    const QList<QPointF> pointsBefore = ChartPoints();
    ASSERT_EQ(pointsBefore.size(), 2);
    const QString log = Log(GetParam().log, kFrame2 + "\r\n");

    MessageBoxSeen box;
    CloseNextMessageBox(box);
    window->Logs().SetChooser([log](QWidget*) {
        GetParam().change(log);
        return log;
    });
    window->findChild<QAction*>(QStringLiteral("MenuFileOpen"))->trigger();

    ASSERT_TRUE(box.seen);
    EXPECT_TRUE(box.text.contains(log)) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(GetParam().reason)) << box.text.toStdString();
    EXPECT_EQ(StatusLine(), box.text);
    EXPECT_EQ(state.FrameCount, 3);
    EXPECT_EQ(Position(), "#3 / 3");
    EXPECT_EQ(Box("Text1", 1).text(), "0.02");
    EXPECT_EQ(ChartPoints(), pointsBefore);
    EXPECT_EQ(QString::fromStdString(state.ReportPath), report);
    EXPECT_EQ(ReadFile(report), reportBefore);
}

void Delete(const QString& log)
{
    QFile::remove(log);
}

// Every read of this process's memory at address 0 fails.
void MakeUnreadable(const QString& log)
{
    QFile::remove(log);
    QFile::link(QStringLiteral("/proc/self/mem"), log);
}

const ChangedFileCase kChangedFileCases[] = {
    {"Deleted", "pass2.txt", &Delete, "No such file or directory"},
    {"BecomesUnreadable", "pass2.txt", &MakeUnreadable, "Input/output error"},
    // The report beside it gets the header of the new load before the read
    // fails: the last good load's frame is written back over it.
    {"ReopenedLogBecomesUnreadable", "pass1.txt", &MakeUnreadable, "Input/output error"},
};

INSTANTIATE_TEST_SUITE_P(Loads, LogChangedAfterDialogTest, ::testing::ValuesIn(kChangedFileCases),
                         [](const ::testing::TestParamInfo<ChangedFileCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(LogWindowTest, DroppedFileIsOpened)
{
    const QString log = Log("dropped.log", kFrame2 + "\n" + kFrame1 + "\n");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(log)});
    // As a drag from a file manager arrives: enter, then drop where it entered.
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
    EXPECT_EQ(state.FrameCount, 2);
    EXPECT_EQ(QFile::exists(WorkDir() + "/logs/dropped.info"), true);

    // Dropped on the paste box, a file is a log too, not text for the box.
    mime.setUrls({QUrl::fromLocalFile(Log("second.log", kFrame2 + "\n"))});
    QWidget* pasteArea = PasteBox().viewport();
    QDragEnterEvent enterBox(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pasteArea, &enterBox);
    QDropEvent dropBox(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pasteArea, &dropBox);
    EXPECT_EQ(state.FrameCount, 1);
    EXPECT_TRUE(QFile::exists(WorkDir() + "/logs/second.info"));
    EXPECT_EQ(PasteBox().toPlainText(), "");
}

// The real program, started with a log as its only argument, loads it at
// once: the report of frame 1 appears beside the log.
TEST_F(LogWindowTest, ProgramOpensTheLogNamedOnItsCommandLine)
{
    const QString log = Log("argument.txt", kFrame1 + "\r\n");
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(QIRE_PROGRAM), {log});
    ASSERT_TRUE(program.waitForStarted());
    const QString report = WorkDir() + "/logs/argument.info";
    for (int i = 0; i < 300 && !ReadFile(report).startsWith("DTMF"); ++i)
        QTest::qWait(50);
    program.kill();
    program.waitForFinished();
    EXPECT_TRUE(ReadFile(report).contains("3.3 Volts          : 3.31 V\r\n"));
}

// A program directory of the test's own, with a conf.ini when a test writes one.
class ProgramDirTest : public WindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programDir_.isValid());
        WriteConfig();
        WindowTest::SetUp();
    }
    QString ProgramDir() const override { return programDir_.path(); }
    virtual void WriteConfig() {}

    QTemporaryDir programDir_;
};

class ConfigWindowTest : public ProgramDirTest {
protected:
    void WriteConfig() override
    {
        WriteFile(programDir_.path() + "/conf.ini", "# pictures\r\nimage_path = " +
                                                       QFile::encodeName(programDir_.path()) +
                                                       "/Shots\r\nSCREENSHOT=no\r\n");
    }
};

TEST_F(ConfigWindowTest, SettingsApplyAtStartUp)
{
    EXPECT_EQ(QString::fromStdString(state.ImagePath), programDir_.path() + "/Shots/");
    EXPECT_EQ(QString::fromStdString(state.ConfigPath), programDir_.path() + "/conf.ini");
    EXPECT_FALSE(Get<QPushButton>(QStringLiteral("Command1")).isVisible());
}

TEST_F(ProgramDirTest, WithoutConfigThePictureButtonShowsAndPicturesGoToTheProgramDir)
{
    EXPECT_EQ(QString::fromStdString(state.ImagePath), programDir_.path() + "/");
    EXPECT_TRUE(Get<QPushButton>(QStringLiteral("Command1")).isVisible());
}

// The picture button with a converter that is found (or not) through a PATH
// the test sets.
class PictureTest : public ProgramDirTest {
protected:
    void SetUp() override
    {
        ProgramDirTest::SetUp();
        oldPath_ = qgetenv("PATH");
        window->Pictures().SetToday([] { return QDate(2014, 1, 27); });
    }
    void TearDown() override
    {
        qputenv("PATH", oldPath_);
        ProgramDirTest::TearDown();
    }
    void UsePath(const QString& path) { qputenv("PATH", QFile::encodeName(path)); }
    void ClickS() { QTest::mouseClick(&Get<QPushButton>(QStringLiteral("Command1")), Qt::LeftButton); }

    // A converter that notes its arguments, one per line, and does nothing else.
    QString FakeConverter()
    {
        const QString dir = WorkDir() + "/fake";
        QDir().mkpath(dir);
        WriteFile(dir + "/nconvert", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                         QFile::encodeName(dir) + "/args.part\"\nmv \"" + QFile::encodeName(dir) +
                                         "/args.part\" \"" + QFile::encodeName(dir) + "/args.txt\"\n");
        QFile::setPermissions(dir + "/nconvert", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return dir;
    }

    static QStringList WaitForLines(const QString& path)
    {
        for (int i = 0; i < 200 && !QFile::exists(path); ++i)
            QTest::qWait(50);
        return QString::fromUtf8(ReadFile(path)).split('\n', Qt::SkipEmptyParts);
    }

    QByteArray oldPath_;
};

TEST_F(PictureTest, PictureIsNamedAfterTheLogAndHandedToTheConverter)
{
    Paste(FrameLine());
    const QString fake = FakeConverter();
    UsePath(fake + ":" + QString::fromLocal8Bit(oldPath_));
    state.ImagePath = QFile::encodeName(WorkDir() + "/my pics/").toStdString();
    QDir().mkpath(WorkDir() + "/my pics");
    state.LogPath = "/logs/pass 1.log";

    ClickS();
    const QString picture = WorkDir() + "/my pics/qire_pass 1.bmp";
    EXPECT_EQ(StatusLine(), WorkDir() + "/my pics/qire_pass 1.png converted and saved");
    EXPECT_EQ(WaitForLines(fake + "/args.txt"), (QStringList{"-out", "png", "-transpcolor", "240", "240", "240",
                                                             "-colors", "256", "-quiet", "-D", picture}));
    const QImage saved(picture, "BMP");
    ASSERT_EQ(saved.size(), QSize(720, 638));
    // The button was hidden while the picture was taken, and is back.
    const QPushButton& button = Get<QPushButton>(QStringLiteral("Command1"));
    EXPECT_EQ(saved.pixelColor(button.geometry().center()), QColor(240, 240, 240));
    EXPECT_TRUE(button.isVisible());
}

TEST_F(PictureTest, WithoutALogThePictureIsDated)
{
    UsePath(FakeConverter());
    ClickS();
    EXPECT_EQ(state.LogPath, "27012014.log");
    EXPECT_TRUE(QFile::exists(programDir_.path() + "/qire_27012014.bmp"));
}

TEST_F(PictureTest, MissingConverterSaysSoAndKeepsTheSavedText)
{
    UsePath(WorkDir());
    MessageBoxSeen box;
    CloseNextMessageBox(box);
    ClickS();
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.text, "nconvert.exe not found");
    EXPECT_EQ(box.icon, QMessageBox::Information);
    EXPECT_EQ(StatusLine(), programDir_.path() + "/qire_27012014.bmp saved");
}

TEST_F(PictureTest, PictureThatCannotBeSavedSaysSo)
{
    UsePath(FakeConverter());
    state.ImagePath = QFile::encodeName(WorkDir() + "/no/such/dir/").toStdString();
    MessageBoxSeen box;
    CloseNextMessageBox(box);
    ClickS();
    ASSERT_TRUE(box.seen);
    EXPECT_TRUE(box.text.contains("qire_27012014.bmp")) << box.text.toStdString();
    EXPECT_EQ(StatusLine(), box.text);
    EXPECT_FALSE(QFile::exists(WorkDir() + "/fake/args.txt")) << "no converter for a picture not saved";
}

struct PictureFailureCase {
    const char* name;
    bool folderFull;  // otherwise the picture's name is taken by a directory
    const char* reason;

    friend void PrintTo(const PictureFailureCase& c, std::ostream* out) { *out << c.name; }
};

class PictureNotSavedTest : public PictureTest, public ::testing::WithParamInterface<PictureFailureCase> {};

// A picture that cannot be written says why, starts no converter, and leaves
// an earlier picture of the same name whole. A full folder is a file size
// limit here, which binds root too.
TEST_P(PictureNotSavedTest, SaysWhyAndKeepsTheEarlierPicture)
{
    UsePath(FakeConverter() + ":" + QString::fromLocal8Bit(oldPath_));
    state.ImagePath = QFile::encodeName(WorkDir() + "/pics/").toStdString();
    QDir().mkpath(WorkDir() + "/pics");
    const QString picture = WorkDir() + "/pics/qire_27012014.bmp";
    QByteArray before;
    if (GetParam().folderFull) {
        ClickS();
        before = ReadFile(picture);
        ASSERT_GT(before.size(), 100000);
        // The converter of this first picture is done before the limit is set.
        ASSERT_FALSE(WaitForLines(WorkDir() + "/fake/args.txt").isEmpty());
    } else {
        QDir().mkpath(picture);
    }

    MessageBoxSeen box;
    CloseNextMessageBox(box);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (GetParam().folderFull) {
        rlimit small = saved;
        small.rlim_cur = 100000;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    ClickS();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_TRUE(box.seen);
    EXPECT_TRUE(box.text.startsWith("Cannot write " + picture + ": ")) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(GetParam().reason)) << box.text.toStdString();
    EXPECT_EQ(StatusLine(), box.text) << "the converter is not started";
    if (GetParam().folderFull)
        EXPECT_EQ(ReadFile(picture), before);
    else
        EXPECT_TRUE(QFileInfo(picture).isDir());
    EXPECT_EQ(QDir(WorkDir() + "/pics").entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{"qire_27012014.bmp"})
        << "no temporary file left";
}

const PictureFailureCase kPictureFailureCases[] = {
    {"FolderFull", true, "File too large"},
    {"NameTakenByADirectory", false, "Is a directory"},
};

INSTANTIATE_TEST_SUITE_P(Pictures, PictureNotSavedTest, ::testing::ValuesIn(kPictureFailureCases),
                         [](const ::testing::TestParamInfo<PictureFailureCase>& info) {
                             return std::string(info.param.name);
                         });

// Our own converter, beside the program: the PNG of the window, its grey
// transparent, at most 256 colours, the BMP gone.
class OwnConverterTest : public PictureTest {
protected:
    QString ProgramDir() const override { return QStringLiteral(QIRE_CONVERTER_DIR); }
};

TEST_F(OwnConverterTest, ConvertsTheGrabbedWindow)
{
    Paste(PassText(5));
    UsePath(WorkDir());  // nothing there: the converter beside the program is used
    state.ImagePath = QFile::encodeName(WorkDir() + "/").toStdString();
    ClickS();
    EXPECT_EQ(StatusLine(), WorkDir() + "/qire_temp.png converted and saved");

    const QString png = WorkDir() + "/qire_temp.png";
    for (int i = 0; i < 400 && QFile::exists(WorkDir() + "/qire_temp.bmp"); ++i)
        QTest::qWait(50);
    EXPECT_FALSE(QFile::exists(WorkDir() + "/qire_temp.bmp"));
    const QImage picture(png, "PNG");
    ASSERT_EQ(picture.size(), QSize(720, 638));
    EXPECT_EQ(qAlpha(picture.pixel(2, 630)), 0) << "window grey is transparent";
    const QPoint inValueBox = Box("Text1", 1).mapTo(window->centralWidget(), QPoint(5, 5));
    EXPECT_EQ(qAlpha(picture.pixel(inValueBox)), 255) << "white value box stays opaque";
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            colours.insert(picture.pixel(x, y));
    }
    EXPECT_LE(colours.size(), 256);
}

TEST_F(WindowTest, InfoShowsOneAboutWindowWithTheVersionLine)
{
    QAction* info = window->findChild<QAction*>(QStringLiteral("MnuInfo"));
    info->trigger();
    info->trigger();
    const QList<AboutWindow*> abouts = window->findChildren<AboutWindow*>();
    ASSERT_EQ(abouts.size(), 1);
    AboutWindow* about = abouts.front();
    EXPECT_TRUE(about->isVisible());
    EXPECT_FALSE(about->isModal());
    EXPECT_EQ(about->windowTitle(), "Info");
    EXPECT_EQ(about->findChild<QLabel*>(QStringLiteral("Label2"))->text(), "Version 1.6    (25 January 2014)");
    EXPECT_EQ(about->findChild<QLabel*>(QStringLiteral("Label1"))->text(), "QIRE CW Telemetry Decoder");
    const QImage picture = about->findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(qAlpha(picture.pixel(picture.width() / 2, picture.height() / 2)), 255) << "the picture is drawn";

    about->close();
    QTest::qWait(0);
    info->trigger();
    EXPECT_EQ(window->findChildren<AboutWindow*>().size(), 1) << "a closed about window is made anew";
}

}  // namespace
}  // namespace qire::test
