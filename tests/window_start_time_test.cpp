// The question for a recording's start time, driven through its dialog. A
// start given times the frames as qire-decode's --start does: the window's
// CSV is qire-decode's with that --start, byte for byte. "Unknown" leaves
// them without a UTC time, as qire-decode without --start, and the status
// line says so. A recording whose name says when it started is not asked about.
#include "window_fixture.h"

#include "qire/synth/beacon_synth.h"
#include "qire/synth/recording_writer.h"
#include "qire/window/csv_export.h"
#include "qire/window/frames_model.h"
#include "qire/window/frames_table.h"
#include "qire/window/listening.h"
#include "qire/window/log_opening.h"
#include "qire/window/start_time_prompt.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace qire::test {
namespace {

enum class Answer { NotAsked, Start, Unknown };

struct StartCase {
    const char* name;
    const char* file;
    Answer answer;
    QStringList decoderArgs;  // qire-decode's options for the same CSV
    const char* utc;          // how the first frame's utc begins; empty when unknown

    friend void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }
};

// The file was last written at this time (the recording's end).
const QDateTime kWritten(QDate(2026, 12, 1), QTime(10, 30, 0), Qt::UTC);

class StartTimeTest : public WindowTest, public ::testing::WithParamInterface<StartCase> {
protected:
    // What qire-decode writes for `path` with `args`.
    static QByteArray DecoderCsv(const QString& path, QStringList args)
    {
        QProcess decoder;
        decoder.start(QStringLiteral(QIRE_DECODE), args << path);
        EXPECT_TRUE(decoder.waitForFinished(60000));
        EXPECT_EQ(decoder.exitCode(), 0) << decoder.readAllStandardError().toStdString();
        return decoder.readAllStandardOutput();
    }
};

TEST_P(StartTimeTest, TheStartGivenTimesTheFramesAsQireDecodeDoes)
{
    const StartCase& c = GetParam();
    synth::ToneSettings tone;
    tone.SnrDb = 10;
    tone.Seed = 3;
    synth::BeaconSynth beacon("DE QX0TLM QIRE 89 CF AD 91 48 2D 2E 9F 4C B4 E2 HI HI DE QX0TLM QIRE 89 CF AE 91 48 2D "
                              "2E A0 50 B4 E2 HI HI",
                              tone);
    const double seconds = static_cast<double>(beacon.TotalFrames()) / tone.SampleRate;
    const QString path = QDir(WorkDir()).filePath(QString::fromLatin1(c.file));
    ASSERT_TRUE(synth::WriteRecording(QFile::encodeName(path).toStdString(), beacon, tone.SampleRate,
                                      synth::FileKind::Wav16));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(kWritten, QFileDevice::FileModificationTime));
    }

    // The question as the window asks it, answered as a user does.
    window->Listener().SetStartAsker(&AskRecordingStart);
    bool asked = false;
    QDateTime offered;
    QString question;
    QTimer answering;
    answering.setInterval(10);
    QObject::connect(&answering, &QTimer::timeout, &answering, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || dialog->objectName() != "StartTimePrompt")
            return;
        answering.stop();
        asked = true;
        auto* start = dialog->findChild<QDateTimeEdit*>(QStringLiteral("StartTime"));
        ASSERT_NE(start, nullptr);
        offered = start->dateTime();
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            question += label->text();
        if (c.answer == Answer::Start) {
            start->setDateTime(QDateTime(QDate(2026, 12, 1), QTime(10, 20, 0), Qt::UTC));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("StartTimeOk")), Qt::LeftButton);
        } else {
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("StartTimeUnknown")), Qt::LeftButton);
        }
    });
    answering.start();

    QSignalSpy ended(&window->Listener(), &Listening::Ended);
    window->Logs().Open(path);
    ASSERT_TRUE(ended.wait(120000));
    answering.stop();
    ASSERT_EQ(state.FrameCount, 2);

    EXPECT_EQ(asked, c.answer != Answer::NotAsked);
    if (asked) {
        EXPECT_TRUE(question.contains(QString::fromLatin1(c.file))) << question.toStdString();
        // Offered: when the file was last written, less the recording's length.
        EXPECT_EQ(offered.timeSpec(), Qt::UTC);
        EXPECT_NEAR(static_cast<double>(offered.secsTo(kWritten)), seconds, 1.0);
    }

    const bool timed = *c.utc != '\0';
    // The table: UTC where the start is known, else seconds into the recording.
    const QString time = window->Frames().Model().index(0, FramesModel::TimeColumn).data().toString();
    EXPECT_EQ(time.endsWith(" UTC"), timed) << time.toStdString();
    EXPECT_EQ(StatusLine().contains("start time unknown"), !timed) << StatusLine().toStdString();

    const QString csv = QDir(WorkDir()).filePath(QStringLiteral("frames.csv"));
    ASSERT_TRUE(window->Csv().Export(csv));
    const QByteArray expected = DecoderCsv(path, c.decoderArgs);
    EXPECT_EQ(ReadFile(csv), expected);
    const QList<QByteArray> rows = expected.split('\n');
    ASSERT_GE(rows.size(), 3);
    // The time is the last column: empty when unknown.
    const QByteArray last = rows[1].trimmed().split(',').last();
    EXPECT_TRUE(timed ? last.startsWith(c.utc) : last.isEmpty()) << rows[1].toStdString();
}

const StartCase kStartCases[] = {
    {"StartGiven", "pass.wav", Answer::Start, {"--start", "2026-12-01T10:20:00Z"}, "2026-12-01T10:20:"},
    {"StartUnknown", "pass.wav", Answer::Unknown, {}, ""},
    {"NameSaysWhen", "pass_2026-12-01T10-22-33.wav", Answer::NotAsked, {}, "2026-12-01T10:23:"},
};
INSTANTIATE_TEST_SUITE_P(Recordings, StartTimeTest, ::testing::ValuesIn(kStartCases),
                         [](const ::testing::TestParamInfo<StartCase>& info) { return info.param.name; });

}  // namespace
}  // namespace qire::test
