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

#include "qire/telemetry/beacon_line.h"
#include "qire/telemetry/load.h"

#include <QAction>
#include <QDateTimeAxis>
#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <QChart>
#include <QChartView>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
    for (const archive::TimedFields& f : history.Frames()) {
        days.insert(QDateTime::fromMSecsSinceEpoch(f.Utc, Qt::UTC).date());
        EXPECT_EQ(f.State, FrameState::Decoded);
    }
    EXPECT_EQ(days, (std::set<QDate>{QDate(2026, 12, 1), QDate(2026, 12, 2), QDate(2026, 12, 3)}));
    // The battery voltage, one point a frame, at the frame's time and value.
    const QList<QAbstractSeries*> series = history.Chart().chart()->series();
    ASSERT_EQ(series.size(), 1);
    const auto* battery = qobject_cast<QScatterSeries*>(series[0]);
    ASSERT_TRUE(battery);
    ASSERT_EQ(battery->count(), 6);
    const std::optional<archive::StoredFrame> first = Kept().FrameById(history.Frames().front().Id);
    ASSERT_TRUE(first && first->Frame.Utc);
    // The axis shows local time: the point sits where the axis reads its UTC time.
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(*first->Frame.Utc, Qt::UTC);
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(battery->at(0).x())).toString(Qt::ISODate),
              utc.toString(Qt::ISODate).chopped(1));
    EXPECT_DOUBLE_EQ(battery->at(0).y(), archive::ToRecord(first->Frame).Value[3]);
    history.grab().save(QStringLiteral(QIRE_PICTURE_DIR "/history.png"));

    // The range's CSV is qire-decode's, with the time last.
    const std::string csv = history.RangeCsv();
    EXPECT_NE(csv.find(",snr_db,confidence,utc\r\n"), std::string::npos);
    EXPECT_NE(csv.find("station_2026-12-01T10-22-33.wav,1,ok,QIRE 89 CF A0"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",2026-12-03T18:0"), std::string::npos);
}

TEST_F(ArchiveWindowTest, ManyFramesAreThinnedPerPixelAndAgainOnZoom)
{
    // 20,000 frames, ten a pass 30 s apart, a pass every four hours; the
    // battery field at its lowest once and at its highest once.
    constexpr UtcMs kStart = 1796120553000;  // 2026-12-01T10:22:33Z
    constexpr UtcMs kPassMs = 4 * 3600 * 1000;
    constexpr int kFrames = 20000;
    const auto battery = [](int k) { return k == 4321 ? 0 : k == 12345 ? 255 : 1 + (k * 37) % 200; };
    for (int k = 0; k < kFrames; ++k) {
        archive::ArchivedFrame f;
        f.Utc = kStart + (k / 10) * kPassMs + (k % 10) * 30000;
        f.Source = "pass.ogg";
        f.Text = "QIRE frame " + std::to_string(k);
        f.Fields[2] = static_cast<std::uint8_t>(battery(k));
        ASSERT_EQ(Kept().Add(f), archive::Added::New);
    }
    window->findChild<QAction*>(QStringLiteral("ViewHistory"))->trigger();
    HistoryView& history = window->History();
    ASSERT_EQ(history.Frames().size(), std::size_t{kFrames});
    QChart& chart = *history.Chart().chart();
    // Laid out: the thinning follows the plot area's width.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart.plotArea().width() > 100; }, 5000));
    QCoreApplication::processEvents();
    const auto* points = qobject_cast<QScatterSeries*>(chart.series().value(0));
    ASSERT_TRUE(points);
    EXPECT_LE(points->count(), 2 * static_cast<int>(std::ceil(chart.plotArea().width())));
    EXPECT_GT(points->count(), 100);
    const QList<QPointF> whole = points->points();
    const auto hasValue = [](const QList<QPointF>& list, double value) {
        return std::any_of(list.begin(), list.end(), [&](const QPointF& p) { return p.y() == value; });
    };
    EXPECT_TRUE(hasValue(whole, CalibratedValue(3, 0)));
    EXPECT_TRUE(hasValue(whole, CalibratedValue(3, 255)));

    // Zoomed to one pass: each of its ten frames is a point of its own.
    const UtcMs pass = kStart + 1234 * kPassMs;
    history.ZoomTo(pass - 60000, pass + 10 * 30000);
    ASSERT_EQ(points->count(), 10);
    for (int k = 0; k < 10; ++k)
        EXPECT_DOUBLE_EQ(points->at(k).y(), CalibratedValue(3, battery(12340 + k)));

    // A zoom by the mouse changes the axis: thinned again once its events
    // are done, to the points of the new range.
    history.ZoomToAll();
    const auto* time = qobject_cast<QDateTimeAxis*>(chart.axes(Qt::Horizontal).value(0));
    ASSERT_TRUE(time);
    const double wholeEnd = points->points().back().x();
    chart.zoomIn(QRectF(chart.plotArea().left(), chart.plotArea().top(), chart.plotArea().width() / 2,
                        chart.plotArea().height()));
    ASSERT_LT(static_cast<double>(time->max().toMSecsSinceEpoch()), wholeEnd);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return points->points().back().x() <= static_cast<double>(time->max().toMSecsSinceEpoch()); }, 5000));
    EXPECT_GT(points->count(), 100);
    EXPECT_GE(points->points().front().x(), static_cast<double>(time->min().toMSecsSinceEpoch()));
    EXPECT_LE(points->count(), 2 * static_cast<int>(std::ceil(chart.plotArea().width())));
}

TEST_F(ArchiveWindowTest, FrameHeardWhileZoomedKeepsTheSpanShown)
{
    constexpr UtcMs kStart = 1796120553000;  // 2026-12-01T10:22:33Z
    constexpr UtcMs kPassMs = 4 * 3600 * 1000;
    for (int k = 0; k < 30; ++k) {
        archive::ArchivedFrame f;
        f.Utc = kStart + (k / 10) * kPassMs + (k % 10) * 30000;
        f.Source = "pass.ogg";
        f.Text = "QIRE frame " + std::to_string(k);
        ASSERT_EQ(Kept().Add(f), archive::Added::New);
    }
    window->findChild<QAction*>(QStringLiteral("ViewHistory"))->trigger();
    HistoryView& history = window->History();
    const UtcMs pass = kStart + kPassMs;
    history.ZoomTo(pass - 60000, pass + 300000);
    QChart& chart = *history.Chart().chart();
    const auto* time = qobject_cast<QDateTimeAxis*>(chart.axes(Qt::Horizontal).value(0));
    ASSERT_TRUE(time);
    const QDateTime from = time->min();
    const QDateTime to = time->max();
    const auto* points = qobject_cast<QScatterSeries*>(chart.series().value(0));
    ASSERT_TRUE(points);
    ASSERT_EQ(points->count(), 10);

    // A frame heard in that pass: History reads it and stays on the pass.
    const Load heard = LoadOfText("", "QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2", TextKind::Pasted);
    ASSERT_EQ(heard.Frames().size(), 1u);
    window->Archive().KeepHeard({{1, heard.Frames()[0].Record, HeardAt{}}}, QStringLiteral("station.wav"), pass + 5000,
                                false);
    ASSERT_EQ(history.Frames().size(), 31u);
    // The chart was plotted again: its axis and series are new ones.
    const auto* timeAfter = qobject_cast<QDateTimeAxis*>(chart.axes(Qt::Horizontal).value(0));
    ASSERT_TRUE(timeAfter);
    EXPECT_EQ(timeAfter->min(), from);
    EXPECT_EQ(timeAfter->max(), to);
    const auto* after = qobject_cast<QScatterSeries*>(chart.series().value(0));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->count(), 11);
}

// A log whose lines say when they were heard: the partial frame is kept with
// the fields it has, and History plots those (and no point where a field
// was lost).
TEST_F(ArchiveWindowTest, HistoryShowsTheKnownValuesOfPartialFrames)
{
    const QString log = QDir(WorkDir()).filePath(QStringLiteral("timed.log"));
    WriteFile(log, "2026-12-01 10:22:33 DE QX0TLM QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2\n"
                   "2026-12-01 10:23:03 DE QX0TLM QIRE 89 ?F AE 91 48 2D 2E A0 50 B4 E2\n");
    window->Logs().Open(log);
    WaitForLoad();
    ASSERT_EQ(Kept().FrameCount(), 2);
    const std::vector<archive::StoredFrame> kept = Kept().Frames({});
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].Frame.State, FrameState::Partial);
    EXPECT_FALSE(kept[1].Frame.Known(1));
    EXPECT_TRUE(kept[1].Frame.Known(2));

    window->findChild<QAction*>(QStringLiteral("ViewHistory"))->trigger();
    HistoryView& history = window->History();
    ASSERT_EQ(history.Frames().size(), 2u);
    const auto points = [&] {
        const auto* series = qobject_cast<QScatterSeries*>(history.Chart().chart()->series().value(0));
        return series ? series->points() : QList<QPointF>();
    };
    // The battery voltage (channel 3) of both frames.
    const QList<QPointF> battery = points();
    ASSERT_EQ(battery.size(), 2);
    EXPECT_DOUBLE_EQ(battery[0].y(), CalibratedValue(3, 0xAD));
    EXPECT_DOUBLE_EQ(battery[1].y(), CalibratedValue(3, 0xAE));
    // Channel 2, lost in the partial frame: the whole frame's point only.
    history.SetChannels({2});
    const QList<QPointF> lost = points();
    ASSERT_EQ(lost.size(), 1);
    EXPECT_EQ(lost[0].x(), battery[0].x());
    EXPECT_DOUBLE_EQ(lost[0].y(), CalibratedValue(2, 0xCF));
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
