// Log files through the window: File > Open, a dropped file, the command
// line; failures that say why and keep the last good load.
#include "window_fixture.h"

#include "qire/output/frame_report.h"
#include "qire/test/files.h"
#include "qire/window/log_opening.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineSeries>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

#include <filesystem>

namespace qire::test {
namespace {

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
        window->findChild<QAction*>(QString(control::FileOpen))->trigger();
        WaitForLoad();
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
    EXPECT_EQ(Box(control::ChannelValue, 1).text(), "3.31");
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
    const QString fet = Box(control::ChannelValue, 11).text();
    OpenWithDialogAnswer({});
    EXPECT_EQ(StatusLine(), "");
    for (int c = 0; c <= 3; ++c)
        EXPECT_EQ(Box(control::ChannelValue, c).text(), "") << c;
    EXPECT_EQ(Box(control::ChannelValue, 4).text(), "0.14");
    EXPECT_EQ(Box(control::ChannelValue, 11).text(), fet);
    EXPECT_TRUE(state.LogPath.empty());
    EXPECT_EQ(state.FrameCount, 3);
    EXPECT_EQ(Position(), "#3 / 3");
}

TEST_F(LogWindowTest, EmptyLogIsALoadWithoutFrames)
{
    LoadThreeFrames();
    OpenWithDialogAnswer(Log("empty.txt", ""));
    EXPECT_EQ(state.FrameCount, 0);
    EXPECT_EQ(Box(control::ChannelValue, 1).text(), "");
}

// The names File > Open's dialog lists in its folder under the filter chosen.
QStringList ListedNames(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (view == nullptr || view->model() == nullptr)
        return {};
    QStringList names;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        names << view->model()->index(row, 0, root).data().toString();
    names.sort();
    return names;
}

// The dialog opens on the program's own logs and text files, every filter
// shows its patterns, and each filter lists what it says.
TEST_F(LogWindowTest, OpenDialogListsLogsAndTextFilesFirst)
{
    const QString folder = WorkDir() + "/mixed";
    QDir().mkpath(folder);
    for (const char* name : {"pass.log", "notes.txt", "pass.ogg", "take.wav", "pass.frames", "make-recording"})
        WriteFile(folder + '/' + name, "x");

    QStringList filters;
    QString chosen;
    QStringList asLogs;
    QStringList asRecordings;
    bool detailsHidden = true;
    bool seen = false;
    bool listed = false;
    auto* timer = new QTimer(window.get());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, window.get(), [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        timer->stop();
        seen = true;
        filters = dialog->nameFilters();
        chosen = dialog->selectedNameFilter();
        detailsHidden = dialog->testOption(QFileDialog::HideNameFilterDetails);
        dialog->setDirectory(folder);
        listed = QTest::qWaitFor([&] { return ListedNames(*dialog).size() == 2; }, 5000);
        asLogs = ListedNames(*dialog);
        dialog->selectNameFilter(filters.value(1));
        listed = listed && QTest::qWaitFor([&] { return ListedNames(*dialog).size() == 2 && ListedNames(*dialog) != asLogs; }, 5000);
        asRecordings = ListedNames(*dialog);
        dialog->reject();
    });
    timer->start();
    EXPECT_EQ(LogOpening::ChooseWithDialog(window.get()), QString()) << "cancelled";
    delete timer;

    ASSERT_TRUE(seen);
    EXPECT_TRUE(listed) << asLogs.join(' ').toStdString() << " / " << asRecordings.join(' ').toStdString();
    EXPECT_EQ(filters, QStringList({"Log Files (*.log *.txt)", "Recordings (*.wav *.flac *.ogg *.opus *.mp3)",
                                    "All Files (*)"}));
    EXPECT_EQ(chosen, "Log Files (*.log *.txt)");
    EXPECT_FALSE(detailsHidden) << "the patterns are shown with the filters' names";
    EXPECT_EQ(asLogs, QStringList({"notes.txt", "pass.log"}));
    EXPECT_EQ(asRecordings, QStringList({"pass.ogg", "take.wav"}));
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

    MessageBoxSeen box;
    CloseNextMessageBox(box);
    OpenWithDialogAnswer(WorkDir() + "/logs/" + GetParam().log);

    ASSERT_TRUE(box.seen);
    EXPECT_TRUE(box.text.contains(GetParam().reason)) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(WorkDir() + "/logs/")) << box.text.toStdString();
    EXPECT_EQ(StatusLine(), box.text);
    EXPECT_EQ(state.FrameCount, 3);
    EXPECT_EQ(Position(), "#3 / 3");
    EXPECT_EQ(Box(control::ChannelValue, 1).text(), "0.02") << "frame 3 shown again";
    EXPECT_EQ(QString::fromStdString(state.ReportPath), report);
    EXPECT_EQ(ReadFile(report), reportBefore);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

const FailureCase kFailureCases[] = {
    {"MissingFile", "missing.txt", "No such file or directory"},
    {"Directory", "folder.txt", "Is a directory"},
    {"Fifo", "pipe.txt", "not a regular file"},
};

INSTANTIATE_TEST_SUITE_P(Loads, LogFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                             return std::string(info.param.name);
                         });

struct ReportNameCase {
    const char* name;
    // Puts something at "logs/pass1.info", the report's name, before the load.
    void (*place)(const QString& report);
    const char* reason;  // what the status line adds to the log's name; empty: the report is written

    friend void PrintTo(const ReportNameCase& c, std::ostream* out) { *out << c.name; }
};

class ReportNameTest : public LogWindowTest, public ::testing::WithParamInterface<ReportNameCase> {};

// Whatever has the report's name, the log's frames show. Our own report is
// replaced; anything else stays as it was, and the status line says why no
// report was written, for the load and for every frame shown after it.
TEST_P(ReportNameTest, FramesShowAndTheStatusLineSaysWhyNoReportWasWritten)
{
    const QString log = Log("pass1.txt", kFrame1 + " HIHI\r\n" + kFrame2.left(35) + "\r\n" + kFrame2 + "\r\n");
    const QString report = WorkDir() + "/logs/pass1.info";
    GetParam().place(report);
    const QFileInfo before(report);
    const QByteArray contentBefore = before.isFile() ? ReadFile(report) : QByteArray();

    OpenWithDialogAnswer(log);

    EXPECT_EQ(state.FrameCount, 3);
    EXPECT_EQ(Position(), "#1 / 3");
    EXPECT_EQ(Box(control::ChannelValue, 1).text(), "3.31");
    if (*GetParam().reason == '\0') {
        EXPECT_EQ(StatusLine(), log);
        EXPECT_TRUE(ReadFile(report).startsWith("DTMF Command       : 0.00 \r\n"));
        return;
    }
    const QString reason = QString::fromUtf8(GetParam().reason).arg(report);
    EXPECT_EQ(StatusLine(), log + "; " + reason);
    StepNavigator(1);
    EXPECT_EQ(StatusLine(), "Frame 2 is incomplete: QIRE0102030405060708090A; " + reason);
    EXPECT_EQ(QFileInfo(report).isDir(), before.isDir());
    if (before.isFile()) {
        EXPECT_EQ(ReadFile(report), contentBefore) << "left as it was";
    }
}

void WriteReportText(const QString& report, const QByteArray& text)
{
    WriteFile(report, text);
}

const ReportNameCase kReportNameCases[] = {
    {"Nothing", [](const QString&) {}, ""},
    {"ReportOfAnEarlierLoad",
     [](const QString& r) { WriteReportText(r, "Frame 7 is garbled: QIRE89CFAD9T482D2EA050B4E2\r\n"); }, ""},
    {"UnrelatedFile", [](const QString& r) { WriteReportText(r, "Notes on the pass of 30 November\n"); },
     "No report written: %1 is not a report of this program"},
    {"ReadOnlyReport",
     [](const QString& r) {
         WriteReportText(r, QByteArray::fromStdString(ProvisionalReportHeader()));
         QFile::setPermissions(r, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
     },
     "No report written: %1 is read-only"},
    // As a read-only folder would for another user (permissions do not stop root).
    {"Directory", [](const QString& r) { QDir().mkpath(r); }, "Cannot write %1: Is a directory"},
};

INSTANTIATE_TEST_SUITE_P(Loads, ReportNameTest, ::testing::ValuesIn(kReportNameCases),
                         [](const ::testing::TestParamInfo<ReportNameCase>& info) {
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
    QList<QPointF> ChartPoints() const { return LinePoints(*Get<QChartView>(control::Chart).chart(), 0); }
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
    window->findChild<QAction*>(QString(control::FileOpen))->trigger();
    WaitForLoad();

    ASSERT_TRUE(box.seen);
    EXPECT_TRUE(box.text.contains(log)) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(GetParam().reason)) << box.text.toStdString();
    EXPECT_EQ(StatusLine(), box.text);
    EXPECT_EQ(state.FrameCount, 3);
    EXPECT_EQ(Position(), "#3 / 3");
    EXPECT_EQ(Box(control::ChannelValue, 1).text(), "0.02");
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
    WaitForLoad();
    EXPECT_EQ(state.FrameCount, 2);
    EXPECT_EQ(QFile::exists(WorkDir() + "/logs/dropped.info"), true);

    // Dropped on the paste box, a file is a log too, not text for the box.
    mime.setUrls({QUrl::fromLocalFile(Log("second.log", kFrame2 + "\n"))});
    QWidget* pasteArea = PasteBox().viewport();
    QDragEnterEvent enterBox(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pasteArea, &enterBox);
    QDropEvent dropBox(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pasteArea, &dropBox);
    WaitForLoad();
    EXPECT_EQ(state.FrameCount, 1);
    EXPECT_TRUE(QFile::exists(WorkDir() + "/logs/second.info"));
    EXPECT_EQ(PasteBox().toPlainText(), "");
}

// A log whose name is not UTF-8 (Latin-1 "caf\xe9.log"): dropped on the
// window or named on the command line, it opens, and its report lands
// beside it under the same bytes.
class NonUtf8NameTest : public LogWindowTest {
protected:
    void SetUp() override
    {
        LogWindowTest::SetUp();
        QDir().mkpath(WorkDir() + "/logs");
        dir_ = QFile::encodeName(WorkDir() + "/logs/");
        WriteFile(std::filesystem::path(dir_.toStdString() + "caf\xe9.log"), (kFrame1 + "\r\n").toStdString());
    }
    QByteArray Report() const
    {
        return QByteArray::fromStdString(ReadFile(std::filesystem::path(dir_.toStdString() + "caf\xe9.info")));
    }
    QByteArray dir_;
};

TEST_F(NonUtf8NameTest, DroppedLogOpens)
{
    QMimeData mime;
    mime.setData(QStringLiteral("text/uri-list"), "file://" + dir_.toPercentEncoding("/") + "caf%E9.log\r\n");
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
    WaitForLoad();

    EXPECT_EQ(state.FrameCount, 1) << StatusLine().toStdString();
    EXPECT_EQ(QByteArray::fromStdString(state.LogPath), dir_ + "caf\xe9.log");
    EXPECT_TRUE(Report().contains("3.3 Volts          : 3.31 V\r\n"));
}

TEST_F(NonUtf8NameTest, LogNamedOnTheCommandLineOpens)
{
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setWorkingDirectory(WorkDir() + "/logs");
    // The shell passes the name's bytes on unchanged; QProcess would make them UTF-8.
    program.start(QStringLiteral("/bin/sh"), {"-c", "exec \"$0\" \"$(printf 'caf\\351.log')\"", QStringLiteral(QIRE_PROGRAM)});
    ASSERT_TRUE(program.waitForStarted());
    for (int i = 0; i < 300 && !Report().startsWith("DTMF"); ++i)
        QTest::qWait(50);
    program.kill();
    program.waitForFinished();
    EXPECT_TRUE(Report().contains("3.3 Volts          : 3.31 V\r\n"));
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

}  // namespace
}  // namespace qire::test
