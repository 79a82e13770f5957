// Audio decoded in the real window, offscreen: synthesised beacon audio goes
// in through the same source interface as the sound card, and the frames,
// the waterfall, the progress, a cancel, a pinned pitch and a decoder that
// falls behind are checked through the window's own controls and state.
#include "window_fixture.h"

#include "qire/listen/push_source.h"
#include "qire/output/frame_report.h"
#include "qire/listen/band_power.h"
#include "qire/morse/morse_alphabet.h"
#include "qire/synth/beacon_synth.h"
#include "qire/synth/recording_writer.h"
#include "qire/test/wav_bytes.h"
#include "qire/window/frames_model.h"
#include "qire/window/frames_table.h"
#include "qire/window/listening.h"
#include "qire/window/listen_strip.h"
#include "qire/window/log_opening.h"
#include "qire/window/waterfall_view.h"
#include "qire/window/work_progress.h"
#include "qire/window/telemetry_owner.h"

#include <QAction>
#include <QLabel>
#include <QProcess>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace qire::test {
namespace {

constexpr int Rate = 8000;
// Generous bounds for the decoder's thread on a busy machine: waiting ends
// as soon as the awaited state is there.
constexpr int LongWait = 120000;

// Frames of the beacon with status bytes first, first + 1, ... as a Morse
// reader would write them on one line each.
std::string Frames(int first, int count)
{
    std::string text;
    for (int n = 0; n < count; ++n)
        text += "DE QX0TLM " + FrameLine(first + n).toStdString() + " HI HI\n";
    return text;
}

std::vector<float> Beacon(const std::string& text, double pitchHz, double snrDb, std::uint64_t seed = 1)
{
    synth::ToneSettings tone;
    tone.PitchHz = pitchHz;
    tone.SnrDb = snrDb;
    tone.SampleRate = Rate;
    tone.Seed = seed;
    return synth::RenderAll(text, tone);
}

double Seconds(std::size_t samples)
{
    return double(samples) / Rate;
}

class ListenTest : public WindowTest {
protected:
    Listening& Listener() { return window->Listener(); }

    // Starts decoding a test source and returns it (the session owns it).
    listen::PushSource& StartSource(bool live, double totalSeconds)
    {
        auto source = std::make_unique<listen::PushSource>(QStringLiteral("synthesised pass"), Rate, live, totalSeconds);
        listen::PushSource* raw = source.get();
        EXPECT_TRUE(Listener().Start(std::move(source)));
        return *raw;
    }

    // Pushes samples [from, to) in blocks, letting the window take the
    // decoder's updates in between, as it would while audio comes.
    void PushRange(listen::PushSource& source, const std::vector<float>& audio, std::size_t from, std::size_t to)
    {
        constexpr std::size_t Block = 4000;
        for (std::size_t at = from; at < to; at += Block) {
            pushed = std::min(to, at + Block);
            source.Push(std::span<const float>(audio.data() + at, pushed - at));
            QCoreApplication::processEvents();
        }
    }

    // Waits until the decoder has taken all the audio pushed so far.
    void WaitDecoded(std::size_t samples)
    {
        const std::size_t columns = std::size_t(Seconds(samples) / listen::BandPower::ColumnSeconds);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Strip().Waterfall().ColumnCount() >= columns; }, LongWait));
    }

    void WaitEnded(QSignalSpy& ended)
    {
        if (ended.isEmpty()) {
            ASSERT_TRUE(ended.wait(LongWait));
        }
        EXPECT_FALSE(Listener().Busy());
    }

    ListenStrip& Strip() const { return Get<ListenStrip>(QStringLiteral("ListenStrip")); }

    // The status bytes (channel 5) of the decoded frames, in order.
    std::vector<int> DecodedStatusBytes() const
    {
        std::vector<int> bytes;
        for (std::int64_t n = 1; n <= state.KeptFrameCount(); ++n)
            if (state.FrameStore(n).Decoded())
                bytes.push_back(state.FrameStore(n).Field[5]);
        return bytes;
    }

    std::size_t pushed = 0;
};

// A pass as it comes in: each frame appears while the audio is still
// coming, in order, and at the end the box, the frames, the report, the
// waterfall and the progress hold the whole pass.
TEST_F(ListenTest, FramesAppearInOrderAsTheAudioComes)
{
    const std::vector<float> audio = Beacon(Frames(1, 3), 700, 10);
    QSignalSpy progress(&Listener(), &Listening::Progressed);
    QSignalSpy ended(&Listener(), &Listening::Ended);
    listen::PushSource& source = StartSource(false, Seconds(audio.size()));

    // The audio pushed when each frame came out.
    std::vector<std::size_t> cameAt;
    QObject::connect(&window->Owner(), &TelemetryOwner::LoadChanged, window.get(), [&] {
        while (std::int64_t(cameAt.size()) < state.FrameCount)
            cameAt.push_back(pushed);
    });
    PushRange(source, audio, 0, audio.size());
    source.End();
    WaitEnded(ended);

    EXPECT_EQ(DecodedStatusBytes(), (std::vector<int>{1, 2, 3})) << PasteBox().toPlainText().toStdString();
    ASSERT_EQ(cameAt.size(), 3u);
    EXPECT_LT(cameAt[0], cameAt[2]) << "the first frame came out before the last";
    EXPECT_LT(cameAt[1], audio.size()) << "frames come out while the audio still comes";
    EXPECT_TRUE(PasteBox().toPlainText().contains(FrameLine(2)));
    EXPECT_EQ(Report().toStdString(), FrameReportText(state.ChannelTable, state.FrameStore(1), 1, "."))
        << "temp.info follows the frame on display";

    // The waterfall holds the whole pass, with the tone marked where it is.
    const WaterfallView& waterfall = Strip().Waterfall();
    EXPECT_NEAR(double(waterfall.ColumnCount()), Seconds(audio.size()) / listen::BandPower::ColumnSeconds, 2.0);
    EXPECT_NEAR(waterfall.Column(waterfall.ColumnCount() - 1).PitchHz, 700.0, 15.0);
    // The tone's row is bright where it is keyed; a row far from it is not.
    const std::size_t toneRow = std::size_t(listen::SpectrumColumn::RowOf(700.0));
    const std::size_t farRow = std::size_t(listen::SpectrumColumn::RowOf(2000.0));
    int toneBrightest = 0;
    int farBrightest = 0;
    for (std::size_t i = 0; i < waterfall.ColumnCount(); ++i) {
        toneBrightest = std::max<int>(toneBrightest, waterfall.Column(i).Level[toneRow]);
        farBrightest = std::max<int>(farBrightest, waterfall.Column(i).Level[farRow]);
    }
    EXPECT_GT(toneBrightest, 200);
    EXPECT_LT(farBrightest, 120);
    EXPECT_TRUE(Get<QLabel>(QStringLiteral("WpmLabel")).text().contains(QStringLiteral("WPM")));

    // Progress goes forward to the end.
    ASSERT_FALSE(progress.isEmpty());
    double last = 0;
    for (const QList<QVariant>& step : progress) {
        EXPECT_GE(step[0].toDouble(), last);
        last = step[0].toDouble();
    }
    EXPECT_DOUBLE_EQ(last, 1.0);
    EXPECT_TRUE(StatusLine().contains(QStringLiteral("Decoded synthesised pass"))) << StatusLine().toStdString();
}

// Where the last sign of each frame line of `text` ends, in seconds of the
// synthesised audio (the synthesiser keys the text from its lead on).
std::vector<double> FrameEnds(const std::string& text, const synth::ToneSettings& tone)
{
    std::vector<double> ends;
    const double dot = 1.2 / tone.Wpm;
    for (std::size_t at = text.find(" HI HI"); at != std::string::npos; at = text.find(" HI HI", at + 1)) {
        const std::vector<bool> keyed = morse::KeyText(text.substr(0, at));
        const auto last = std::find(keyed.rbegin(), keyed.rend(), true);
        ends.push_back(tone.LeadSeconds + double(keyed.rend() - last) * dot);
    }
    return ends;
}

// While listening, a frame shows within a second of its last sign's end:
// the audio is handed over a quarter of a second at a time, and each time
// the decoder is let catch up before the next.
TEST_F(ListenTest, FrameShowsWithinASecondOfItsLastSign)
{
    const std::string text = Frames(1, 2);
    synth::ToneSettings tone;
    tone.SampleRate = Rate;
    tone.SnrDb = 10;
    const std::vector<float> audio = synth::RenderAll(text, tone);
    const std::vector<double> ends = FrameEnds(text, tone);
    ASSERT_EQ(ends.size(), 2u);

    QSignalSpy ended(&Listener(), &Listening::Ended);
    listen::PushSource& source = StartSource(true, 0.0);
    std::vector<double> shownAt;
    constexpr std::size_t Block = Rate / 4;
    for (std::size_t at = 0; at < audio.size() && shownAt.size() < 2; at += Block) {
        const std::size_t to = std::min(audio.size(), at + Block);
        source.Push(std::span<const float>(audio.data() + at, to - at));
        WaitDecoded(to);
        while (std::int64_t(shownAt.size()) < state.FrameCount)
            shownAt.push_back(Seconds(to));
    }
    source.End();
    WaitEnded(ended);
    ASSERT_EQ(shownAt.size(), 2u) << PasteBox().toPlainText().toStdString();
    for (std::size_t n = 0; n < 2; ++n) {
        EXPECT_GT(shownAt[n], ends[n]) << "frame " << n + 1;
        EXPECT_LE(shownAt[n] - ends[n], 1.0 + Seconds(Block)) << "frame " << n + 1;
    }
    EXPECT_EQ(DecodedStatusBytes(), (std::vector<int>{1, 2}));
}

// The progress bar in the status area says how far the decoding is, and
// its Cancel stops it, keeping what was decoded.
TEST_F(ListenTest, ProgressShowsAndCancelKeepsWhatWasDecoded)
{
    const std::vector<float> audio = Beacon(Frames(1, 3), 700, 10);
    QSignalSpy ended(&Listener(), &Listening::Ended);
    window->Progress().SetShowDelay(std::chrono::milliseconds(0));
    listen::PushSource& source = StartSource(false, Seconds(audio.size()));
    // The first frame and half of the second.
    const std::size_t half = audio.size() / 2;
    PushRange(source, audio, 0, half);
    WaitDecoded(half);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.FrameCount >= 1; }, LongWait));

    auto& bar = Get<QProgressBar>(QStringLiteral("WorkProgressBar"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.isVisible(); }, LongWait));
    ASSERT_GT(bar.maximum(), 0);
    EXPECT_NEAR(double(bar.value()) / bar.maximum(), 0.5, 0.02) << "half the audio is decoded";
    // The session owns the source and may delete it once it has ended.
    const QPointer<listen::PushSource> alive(&source);
    Get<QPushButton>(QStringLiteral("WorkCancel")).click();
    WaitEnded(ended);
    EXPECT_FALSE(bar.isVisible());
    const QString kept = PasteBox().toPlainText();
    if (alive)
        alive->Push(std::span<const float>(audio.data() + half, audio.size() - half));  // too late: not wanted
    QCoreApplication::processEvents();

    EXPECT_EQ(PasteBox().toPlainText(), kept);
    EXPECT_TRUE(kept.contains(FrameLine(1))) << kept.toStdString();
    EXPECT_FALSE(kept.contains(FrameLine(3))) << kept.toStdString();
    ASSERT_GE(state.FrameCount, 1);
    EXPECT_EQ(state.FrameStore(1).Field[5], 1);
    EXPECT_TRUE(StatusLine().contains(QStringLiteral("cancelled"))) << StatusLine().toStdString();
}

// Two beacons at once: the decoder follows the stronger; a click on the
// other's tone in the waterfall pins the pitch there, and from then on only
// its frames come; Auto lets the decoder choose again.
TEST_F(ListenTest, ClickingTheWaterfallPinsThePitch)
{
    const std::vector<float> strong = Beacon(Frames(0x11, 3), 600, 12, 3);
    const std::vector<float> weak = Beacon(Frames(0x21, 3), 1500, 6, 4);
    std::vector<float> audio(std::max(strong.size(), weak.size()), 0.0f);
    for (std::size_t i = 0; i < audio.size(); ++i)
        audio[i] = (i < strong.size() ? strong[i] : 0.0f) + (i < weak.size() ? weak[i] : 0.0f);

    QSignalSpy ended(&Listener(), &Listening::Ended);
    listen::PushSource& source = StartSource(false, Seconds(audio.size()));
    const std::size_t lead = 6 * Rate;  // both tones have been on for a while
    PushRange(source, audio, 0, lead);
    WaitDecoded(lead);

    QWidget* viewport = Strip().Waterfall().viewport();
    const int y = WaterfallView::YOf(1500.0, viewport->height());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(viewport->width() / 2, y));
    ASSERT_TRUE(Listener().PinnedPitch().has_value());
    EXPECT_NEAR(*Listener().PinnedPitch(), 1500.0, 30.0);
    EXPECT_TRUE(Get<QPushButton>(QStringLiteral("AutoPitch")).isEnabled());

    PushRange(source, audio, lead, audio.size());
    source.End();
    WaitEnded(ended);
    const std::vector<int> bytes = DecodedStatusBytes();
    EXPECT_GE(bytes.size(), 2u) << PasteBox().toPlainText().toStdString();
    for (int byte : bytes)
        EXPECT_GE(byte, 0x21) << "a frame of the tone that was not pinned: " << byte;
    EXPECT_TRUE(Get<QLabel>(QStringLiteral("PitchLabel")).text().contains(QStringLiteral("pinned")));
    EXPECT_NEAR(Strip().Waterfall().Column(Strip().Waterfall().ColumnCount() - 1).PitchHz, 1500.0, 5.0)
        << "the pinned tone is the one near the click";

    Get<QPushButton>(QStringLiteral("AutoPitch")).click();
    EXPECT_FALSE(Listener().PinnedPitch().has_value());
    EXPECT_FALSE(Get<QPushButton>(QStringLiteral("AutoPitch")).isEnabled());
}

// Live audio that the decoder cannot keep up with: the buffer drops its
// oldest audio, and the status line says how much.
TEST_F(ListenTest, FallingBehindIsSaid)
{
    Listener().SetLiveBufferSeconds(1.0);
    QSignalSpy ended(&Listener(), &Listening::Ended);
    listen::PushSource& source = StartSource(true, 0.0);
    // Five seconds arrive at once into a one-second buffer.
    const std::vector<float> audio = Beacon("", 700, 0);
    std::vector<float> burst(5 * Rate);
    std::copy_n(audio.begin(), std::min(audio.size(), burst.size()), burst.begin());
    source.Push(std::span<const float>(burst));
    ASSERT_TRUE(QTest::qWaitFor([&] { return StatusLine().contains(QStringLiteral("dropped")); }, LongWait));
    EXPECT_TRUE(StatusLine().contains(QStringLiteral("Listening to synthesised pass; decoding fell behind: 4.0 s of audio dropped")))
        << StatusLine().toStdString();

    // A paste decodes the box again; the note stays on the status line.
    source.End();
    WaitEnded(ended);
    EXPECT_TRUE(StatusLine().contains(QStringLiteral("4.0 s of audio dropped"))) << StatusLine().toStdString();
}

// Samples that are not numbers, live or in a recording, are read as
// silence: the frames around them decode, and the status line says how
// many there were and where.
// `audio` as a WAV file of 32-bit float samples at the test's rate, which
// keeps every value as it is (NaN, infinity, beyond full scale).
QByteArray FloatWav(const std::vector<float>& audio)
{
    return QByteArray::fromStdString(test::FloatWav(Rate, audio));
}

QString NotNumbersAt(std::size_t first, std::size_t second)
{
    return QStringLiteral("6 samples were not numbers and were set to silence: 5 at %1 s and 1 at %2 s")
        .arg(Seconds(first), 0, 'f', 1)
        .arg(Seconds(second), 0, 'f', 1);
}

TEST_F(ListenTest, SamplesNotNumbersAreSilenceAndSaid)
{
    std::vector<float> audio = Beacon(Frames(3, 2), 700, 10);
    const std::size_t first = audio.size() / 3, second = audio.size() * 2 / 3;
    std::fill_n(audio.begin() + std::ptrdiff_t(first), 5, std::numeric_limits<float>::quiet_NaN());
    audio[second] = std::numeric_limits<float>::infinity();
    const QString said = NotNumbersAt(first, second);

    // Handed over as a sound card's samples are (at a pace that drops
    // nothing): said while the decoding runs, and kept when it ends.
    QSignalSpy ended(&Listener(), &Listening::Ended);
    listen::PushSource& source = StartSource(false, Seconds(audio.size()));
    PushRange(source, audio, 0, audio.size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return StatusLine().contains(said); }, LongWait)) << StatusLine().toStdString();
    EXPECT_TRUE(Listener().Busy());
    source.End();
    WaitEnded(ended);
    EXPECT_EQ(DecodedStatusBytes(), (std::vector<int>{3, 4}));
    EXPECT_TRUE(StatusLine().contains(said)) << StatusLine().toStdString();

    // The same audio as a float recording, opened.
    const QString path = WorkDir() + QStringLiteral("/damaged.wav");
    WriteFile(path, FloatWav(audio));
    ended.clear();
    window->Logs().Open(path);
    WaitEnded(ended);
    EXPECT_EQ(DecodedStatusBytes(), (std::vector<int>{3, 4}));
    EXPECT_TRUE(StatusLine().contains(said)) << StatusLine().toStdString();
}

// A clipped or silent recording is said on the status line in the very
// words qire-decode says it in, after what was decoded.
struct LevelCase {
    const char* name;
    double gain;  // of the beacon audio, then held within full scale
    const char* said;
};

class RecordingLevelTest : public ListenTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(RecordingLevelTest, SaidAsTheCommandLineSaysIt)
{
    std::vector<float> audio = Beacon(Frames(3, 1), 700, 10);
    for (float& sample : audio)
        sample = std::clamp(float(sample * GetParam().gain), -1.0f, 1.0f);
    const QString path = WorkDir() + QStringLiteral("/level.wav");
    WriteFile(path, FloatWav(audio));

    QProcess decoder;
    decoder.start(QStringLiteral(QIRE_DECODE), {path});
    ASSERT_TRUE(decoder.waitForFinished(60000));
    const QString prefix = QStringLiteral("qire-decode: '%1': ").arg(path);
    const QStringList lines = QString::fromUtf8(decoder.readAllStandardError()).split(QLatin1Char('\n'));
    QString cli;
    for (const QString& line : lines)
        if (line.startsWith(prefix) && line.contains(QLatin1String(GetParam().said)))
            cli = line.mid(prefix.size());
    ASSERT_FALSE(cli.isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();

    QSignalSpy ended(&Listener(), &Listening::Ended);
    window->Logs().Open(path);
    WaitEnded(ended);
    EXPECT_TRUE(StatusLine().contains(QStringLiteral("Decoded "))) << StatusLine().toStdString();
    EXPECT_TRUE(StatusLine().endsWith(QStringLiteral("; ") + cli)) << StatusLine().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Levels, RecordingLevelTest,
                         ::testing::Values(LevelCase{"Clipped", 40.0, "% of the recording is clipped"},
                                           LevelCase{"Silent", 0.0, "the recording is silent"}),
                         [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

// Frames from audio reach the window with where they were heard: the
// frames table shows their time, pitch, speed and SNR (columns a pasted
// text does not have).
TEST_F(ListenTest, FramesTableShowsWhereEachFrameWasHeard)
{
    const std::vector<float> audio = Beacon(Frames(1, 2), 700, 10);
    QSignalSpy ended(&Listener(), &Listening::Ended);
    listen::PushSource& source = StartSource(false, Seconds(audio.size()));
    PushRange(source, audio, 0, audio.size());
    source.End();
    WaitEnded(ended);
    ASSERT_EQ(DecodedStatusBytes(), (std::vector<int>{1, 2}));

    FramesTable& table = window->Frames();
    const FramesModel& model = table.Model();
    const auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
        return model.index(row, column).data(role);
    };
    for (int column : {int(FramesModel::TimeColumn), int(FramesModel::PitchColumn), int(FramesModel::WpmColumn),
                       int(FramesModel::SnrColumn)})
        EXPECT_FALSE(table.View().isColumnHidden(column)) << column;
    EXPECT_EQ(model.headerData(FramesModel::TimeColumn, Qt::Horizontal).toString(), "Time");
    for (int row = 0; row < 2; ++row) {
        const FrameOrigin* origin = window->Owner().Origin(row + 1);
        ASSERT_NE(origin, nullptr);
        // No start time for pushed audio: seconds into it.
        EXPECT_EQ(cell(row, FramesModel::TimeColumn).toString(),
                  QStringLiteral("%1 s").arg(origin->Heard.StartSeconds, 0, 'f', 1));
        EXPECT_NEAR(cell(row, FramesModel::PitchColumn, FramesModel::SortRole).toDouble(), 700.0, 10.0);
        EXPECT_NEAR(cell(row, FramesModel::WpmColumn, FramesModel::SortRole).toDouble(), 22.0, 1.5);
        EXPECT_GT(cell(row, FramesModel::SnrColumn, FramesModel::SortRole).toDouble(), 3.0);
    }
    EXPECT_LT(cell(0, FramesModel::TimeColumn, FramesModel::SortRole).toDouble(),
              cell(1, FramesModel::TimeColumn, FramesModel::SortRole).toDouble());

    // A frame mended by hand is the user's text: it was not heard so.
    PasteBox().SetCursor(0, 0);
    const std::size_t line = PasteBox().Content().find("QIRE");
    PasteBox().ReplaceRange(line, line + 4, QStringLiteral("QIRE 00"));
    EXPECT_EQ(window->Owner().Origin(1), nullptr);
    EXPECT_FALSE(cell(0, FramesModel::TimeColumn).isValid());
    EXPECT_NE(window->Owner().Origin(2), nullptr);

    // Pasted text (other frames) has no such columns.
    EmptyPasteBox();
    Paste(QString::fromStdString(Frames(5, 2)));
    ASSERT_EQ(state.FrameCount, 2);
    EXPECT_TRUE(table.View().isColumnHidden(FramesModel::TimeColumn));
    EXPECT_TRUE(table.View().isColumnHidden(FramesModel::PitchColumn));
}

// Text the decoder appends is no step of the undo history: undo takes back
// the user's own edits, never the decoded frames.
TEST_F(ListenTest, UndoNeverTakesDecodedFramesAway)
{
    const std::vector<float> audio = Beacon(Frames(1, 2), 700, 10);
    QSignalSpy ended(&Listener(), &Listening::Ended);
    listen::PushSource& source = StartSource(false, Seconds(audio.size()));
    // The first frame, then the user types in the box while the rest comes.
    const std::size_t half = audio.size() / 2;
    PushRange(source, audio, 0, half);
    ASSERT_TRUE(QTest::qWaitFor([&] { return DecodedStatusBytes().size() >= 1; }, LongWait));
    EXPECT_FALSE(PasteBox().IsUndoAvailable());
    PasteBox().setFocus();
    PasteBox().SetCursor(0, 0);
    QTest::keyClicks(&PasteBox(), QStringLiteral("VVV"));
    QTest::keyClick(&PasteBox(), Qt::Key_Return);
    PushRange(source, audio, half, audio.size());

    source.End();
    WaitEnded(ended);
    ASSERT_EQ(DecodedStatusBytes(), (std::vector<int>{1, 2}));
    const QString decoded = PasteBox().toPlainText();
    ASSERT_TRUE(decoded.startsWith(QStringLiteral("VVV\n"))) << decoded.toStdString();

    // Ctrl+Z takes back the typing only (one step, or one per key when the
    // decoder's text came between the keys); then there is nothing more to
    // undo, and more Ctrl+Z change nothing.
    for (int press = 0; press < 6; ++press)
        QTest::keyClick(&PasteBox(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(PasteBox().toPlainText(), decoded.mid(4));
    EXPECT_FALSE(PasteBox().IsUndoAvailable());
    EXPECT_EQ(DecodedStatusBytes(), (std::vector<int>{1, 2}));
    // Redo puts the typing back where it was.
    while (PasteBox().IsRedoAvailable())
        PasteBox().redo();
    EXPECT_EQ(PasteBox().toPlainText(), decoded);
}

// Live listening follows new frames while the user is on the last one, and
// leaves one who went back where they are.
TEST_F(ListenTest, LiveListeningFollowsNewFramesFromTheLastOne)
{
    const std::vector<float> audio = Beacon(Frames(1, 3), 700, 10);
    QSignalSpy ended(&Listener(), &Listening::Ended);
    listen::PushSource& source = StartSource(true, 0.0);
    bool wentBack = false;
    for (std::size_t at = 0; at < audio.size(); at += Rate) {
        PushRange(source, audio, at, std::min(audio.size(), at + Rate));
        WaitDecoded(pushed);
        if (!wentBack && state.FrameCount == 2) {
            EXPECT_EQ(Position(), "#2 / 2") << "the new frame was not followed";
            StepNavigator(-1);
            EXPECT_EQ(Position(), "#1 / 2");
            wentBack = true;
        }
    }
    source.End();
    WaitEnded(ended);
    EXPECT_TRUE(wentBack);
    EXPECT_EQ(Position(), "#1 / 3") << "a user who went back was moved";
}

// A sound input that cannot be opened (its sound server gone): the source
// is cleaned up once, before the message box, and nothing of it is left to
// the event loop; the window stays as it was and can listen again.
class DeadInput : public listen::SampleSource {
public:
    explicit DeadInput(int& destroyed) : destroyed_(destroyed) {}
    ~DeadInput() override { ++destroyed_; }
    QString Name() const override { return QStringLiteral("gone input"); }
    int SampleRate() const override { return Rate; }
    bool Live() const override { return true; }
    bool Start(listen::SampleBuffer& /*buffer*/) override
    {
        // A device half made, as the sound card's is when it fails.
        device_ = std::make_unique<QObject>();
        error_ = QStringLiteral("the input cannot be opened");
        device_.reset();
        return false;
    }
    void Stop() override { device_.reset(); }

private:
    int& destroyed_;
    std::unique_ptr<QObject> device_;
};

TEST_F(ListenTest, InputThatCannotStartIsCleanedUpOnce)
{
    Paste(PassText(2));
    QAction* listen = window->findChild<QAction*>(QStringLiteral("MenuFileListen"));
    ASSERT_NE(listen, nullptr);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        int destroyed = 0;
        int destroyedWhenAsked = -1;
        MessageBoxSeen seen;
        CloseNextMessageBox(seen);
        QTimer::singleShot(0, window.get(), [&] { destroyedWhenAsked = destroyed; });
        EXPECT_FALSE(Listener().Start(std::make_unique<DeadInput>(destroyed)));
        EXPECT_TRUE(seen.seen);
        EXPECT_EQ(seen.text, QStringLiteral("Cannot listen to gone input: the input cannot be opened"));
        EXPECT_EQ(destroyedWhenAsked, 1) << "the source was still there while the message box was up";
        // Whatever the queue held runs now: nothing of the source is left in it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_EQ(destroyed, 1) << "attempt " << attempt;
        EXPECT_FALSE(Listener().Busy());
        EXPECT_FALSE(listen->isChecked());
        EXPECT_EQ(state.FrameCount, 2);
        EXPECT_EQ(StatusLine(), seen.text);
    }
}

// Listening and recording decoding started, stopped and started again in
// quick succession, a log read in between: each start replaces the
// decoding before it (its thread stopping while the next one's starts),
// one decoding runs at a time, and the last one still decodes its frame.
// The sanitizer builds run this for races and for what is used after it went.
TEST_F(ListenTest, QuickRestartsLeaveOneDecodingThatStillDecodes)
{
    synth::ToneSettings tone;
    tone.SnrDb = 10;
    tone.SampleRate = Rate;
    synth::BeaconSynth beacon(Frames(7, 1), tone);
    const QString recording = WorkDir() + QStringLiteral("/pass.wav");
    ASSERT_TRUE(synth::WriteRecording(QFile::encodeName(recording).toStdString(), beacon, Rate, synth::FileKind::Wav16));
    const QString log = WorkDir() + QStringLiteral("/pass.txt");
    WriteFile(log, QByteArray::fromStdString(Frames(3, 2)));
    const std::vector<float> audio = Beacon(Frames(1, 1), 700, 10);
    const std::span<const float> second(audio.data(), Rate);

    QSignalSpy began(&Listener(), &Listening::Began);
    QSignalSpy ended(&Listener(), &Listening::Ended);
    constexpr int Rounds = 8;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE(round);
        StartSource(true, 0).Push(second);
        EXPECT_TRUE(Listener().LiveRunning());
        ASSERT_TRUE(Listener().OpenRecording(QFile::encodeName(recording)));
        EXPECT_TRUE(Listener().Busy());
        EXPECT_FALSE(Listener().LiveRunning());
        StartSource(true, 0).Push(second);
        Listener().Cancel();
        StartSource(false, Seconds(audio.size())).Push(second);
        window->Logs().Open(log);        // a log takes the window from the decoding,
        window->Logs().Open(recording);  // and a recording takes it back at once
        EXPECT_TRUE(Listener().Busy());
        Listener().Cancel();
        WaitForLoad();
        if (round % 2 == 1)
            QCoreApplication::processEvents();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Listener().Busy(); }, LongWait));
    // Every decoding that began has ended, once.
    EXPECT_EQ(began.count(), 5 * Rounds);
    EXPECT_EQ(ended.count(), began.count());

    ended.clear();
    ASSERT_TRUE(Listener().OpenRecording(QFile::encodeName(recording)));
    WaitEnded(ended);
    EXPECT_EQ(DecodedStatusBytes(), (std::vector<int>{7}));
    EXPECT_TRUE(StatusLine().contains(QStringLiteral("Decoded "))) << StatusLine().toStdString();
}

// A recording from File > Open decodes like the pass above; one that cannot
// be read says which and why, and the load on display stays.
struct BadRecording {
    const char* name;
    const char* file;
    QByteArray content;
    const char* why;
};

class RecordingOpenTest : public ListenTest, public ::testing::WithParamInterface<BadRecording> {};

TEST_F(ListenTest, OpenedRecordingFillsTheWindow)
{
    synth::ToneSettings tone;
    tone.SnrDb = 10;
    tone.SampleRate = 48000;
    synth::BeaconSynth beacon(Frames(7, 2), tone);
    const QString path = WorkDir() + QStringLiteral("/pass.flac");
    ASSERT_TRUE(synth::WriteRecording(QFile::encodeName(path).toStdString(), beacon, 48000, synth::FileKind::Flac));

    QSignalSpy ended(&Listener(), &Listening::Ended);
    window->Logs().SetChooser([&](QWidget*) { return path; });
    window->findChild<QAction*>(QString(control::FileOpen))->trigger();
    EXPECT_TRUE(Listener().Busy());
    WaitEnded(ended);
    EXPECT_EQ(DecodedStatusBytes(), (std::vector<int>{7, 8}));
    EXPECT_GT(Strip().Waterfall().ColumnCount(), 100u);
    EXPECT_TRUE(StatusLine().contains(QStringLiteral("Decoded"))) << StatusLine().toStdString();
}

TEST_P(RecordingOpenTest, UnreadableRecordingKeepsTheLastLoad)
{
    Paste(PassText(2));
    ASSERT_EQ(state.FrameCount, 2);
    const QString path = WorkDir() + QLatin1Char('/') + QLatin1String(GetParam().file);
    WriteFile(path, GetParam().content);

    MessageBoxSeen seen;
    CloseNextMessageBox(seen);
    window->Logs().Open(path);
    EXPECT_TRUE(seen.seen);
    EXPECT_TRUE(seen.text.contains(path)) << seen.text.toStdString();
    EXPECT_TRUE(seen.text.contains(QLatin1String(GetParam().why))) << seen.text.toStdString();
    EXPECT_EQ(StatusLine(), seen.text);
    EXPECT_FALSE(Listener().Busy());
    EXPECT_EQ(state.FrameCount, 2);
    EXPECT_TRUE(state.FrameStore(2).Decoded());
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, RecordingOpenTest,
    ::testing::Values(BadRecording{"WaveWithoutFormat", "bad.wav", QByteArray("RIFF\x24\0\0\0WAVEjunk", 16), "damaged or not in a format that can be read"},
                      BadRecording{"OggWithoutStream", "bad.ogg", QByteArray("OggS") + QByteArray(60, '\x01'), "damaged or not in a format that can be read"}),
    [](const ::testing::TestParamInfo<BadRecording>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qire::test
