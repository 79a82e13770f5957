// The window's archive: recordings of three days opened in the window fill
// it with timed frames, View > History plots them over those days, opening
// one again adds nothing, a log's frames are kept without a time, and text
// typed into the paste box is not kept.
#include "qire/window/archive_keeper.h"
#include "qire/window/history_view.h"
#include "qire/window/listening.h"
#include "qire/window/log_opening.h"
#include "qire/window/main_window.h"

#include "qire/synth/beacon_synth.h"
#include "qire/synth/recording_writer.h"
#include "window_fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <QChart>
#include <QChartView>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace qire::test {
namespace {

constexpr int LongWait = 120000;

class ArchiveWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(window->Archive().Open(QDir(WorkDir()).filePath(QStringLiteral("archive.sqlite"))));
    }

    archive::Archive& Kept() { return *window->Archive().Archive(); }

    // A recording of two frames whose name says when it started; the
    // battery voltage field differs by day.
    QString Recording(const QString& name, int battery)
    {
        const std::string text = "DE QX0TLM QIRE 89 CF " + Hex(battery) + " 91 48 2D 2E 9F 4C B4 E2 HI HI DE QX0TLM QIRE 89 CF " +
                                 Hex(battery + 1) + " 91 48 2D 2E A0 50 B4 E2 HI HI";
        synth::ToneSettings tone;
        tone.SnrDb = 10;
        tone.Seed = 7;
        synth::BeaconSynth beacon(text, tone);
        const QString path = QDir(WorkDir()).filePath(name);
        EXPECT_TRUE(synth::WriteRecording(path.toStdString(), beacon, tone.SampleRate, synth::FileKind::Wav16));
        return path;
    }

    static std::string Hex(int byte)
    {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        return {kDigits[(byte >> 4) & 15], kDigits[byte & 15]};
    }

    void Decode(const QString& path)
    {
        QSignalSpy ended(&window->Listener(), &Listening::Ended);
        ASSERT_TRUE(window->Listener().OpenRecording(QFile::encodeName(path)));
        ASSERT_TRUE(ended.wait(LongWait));
    }
};

TEST_F(ArchiveWindowTest, ThreeDaysOfRecordingsFillTheHistory)
{
    Decode(Recording(QStringLiteral("station_2026-12-01T10-22-33.wav"), 0xA0));
    Decode(Recording(QStringLiteral("station_20261202_093000.wav"), 0xB0));
    Decode(Recording(QStringLiteral("station_2026-12-03T18-05-00.wav"), 0xC0));
    ASSERT_EQ(Kept().FrameCount(), 6);

    // Opened again: nothing new.
    Decode(QDir(WorkDir()).filePath(QStringLiteral("station_20261202_093000.wav")));
    EXPECT_EQ(Kept().FrameCount(), 6);

    window->findChild<QAction*>(QStringLiteral("ViewHistory"))->trigger();
    HistoryView& history = window->History();
    EXPECT_TRUE(history.isVisible());
    ASSERT_EQ(history.Frames().size(), 6u);
    std::set<QDate> days;
    for (const archive::StoredFrame& f : history.Frames()) {
        ASSERT_TRUE(f.Frame.Utc);
        days.insert(QDateTime::fromMSecsSinceEpoch(*f.Frame.Utc, Qt::UTC).date());
        EXPECT_EQ(f.Frame.State, FrameState::Decoded);
    }
    EXPECT_EQ(days, (std::set<QDate>{QDate(2026, 12, 1), QDate(2026, 12, 2), QDate(2026, 12, 3)}));
    // The battery voltage, one point a frame, at the frame's time and value.
    const QList<QAbstractSeries*> series = history.Chart().chart()->series();
    ASSERT_EQ(series.size(), 1);
    const auto* battery = qobject_cast<QScatterSeries*>(series[0]);
    ASSERT_TRUE(battery);
    ASSERT_EQ(battery->count(), 6);
    const archive::StoredFrame& first = history.Frames().front();
    // The axis shows local time: the point sits where the axis reads its UTC time.
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(*first.Frame.Utc, Qt::UTC);
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(battery->at(0).x())).toString(Qt::ISODate),
              utc.toString(Qt::ISODate).chopped(1));
    EXPECT_DOUBLE_EQ(battery->at(0).y(), archive::ToRecord(first.Frame).Value[3]);
    history.grab().save(QStringLiteral(QIRE_PICTURE_DIR "/history.png"));

    // The range's CSV is qire-decode's, with the time last.
    const std::string csv = history.RangeCsv();
    EXPECT_NE(csv.find(",snr_db,confidence,utc\r\n"), std::string::npos);
    EXPECT_NE(csv.find("station_2026-12-01T10-22-33.wav,1,ok,QIRE 89 CF A0"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",2026-12-03T18:0"), std::string::npos);
}

TEST_F(ArchiveWindowTest, LogFramesAreKeptButTypedTextIsNot)
{
    Paste(QStringLiteral("QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2\r\n"));
    EXPECT_EQ(Kept().FrameCount(), 0);
    window->Logs().Open(QStringLiteral(QIRE_SAMPLES_DIR "/pass-2026-11-30.log"));
    WaitForLoad();
    const std::int64_t kept = Kept().FrameCount();
    EXPECT_GT(kept, 0);
    for (const archive::StoredFrame& f : Kept().Frames({})) {
        EXPECT_FALSE(f.Frame.Utc);
        EXPECT_EQ(f.Frame.Source, "pass-2026-11-30.log");
    }
    window->Logs().Open(QStringLiteral(QIRE_SAMPLES_DIR "/pass-2026-11-30.log"));
    WaitForLoad();
    EXPECT_EQ(Kept().FrameCount(), kept);
}

}  // namespace
}  // namespace qire::test
