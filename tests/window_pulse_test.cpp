// The window listening to a real sound server: tests/pulse_listen_test
// starts a PulseAudio daemon of its own with a null sink and a source that
// remaps the sink's monitor, and runs these tests in it. The first writes a
// recording of one frame (noise, drift and fading, about half a minute),
// chooses that source as the Listen input, plays the recording into the
// sink with paplay, and waits for the frame to show in the window; the
// second closes the window while it listens.
#include "window_fixture.h"

#include "qire/synth/beacon_pass.h"
#include "qire/synth/beacon_synth.h"
#include "qire/synth/recording_writer.h"
#include "qire/window/listening.h"

#include <QAction>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QProcess>
#include <QTest>

#include <cstdlib>

namespace qire::test {
namespace {

class PulseListenTest : public WindowTest {};

// One frame as a beacon keys it on a pass: noise at 0 dB SNR in 2500 Hz,
// a drifting tone and slow fading, so that the live road has the work of
// a real pass to do, only shorter.
constexpr std::uint64_t kSeed = 27;

TEST_F(PulseListenTest, FramesOfThePlayedRecordingShow)
{
    const QByteArray sourceName = qgetenv("QIRE_PULSE_SOURCE");
    const QString sinkName = qEnvironmentVariable("QIRE_PULSE_SINK");
    ASSERT_FALSE(sourceName.isEmpty() || sinkName.isEmpty())
        << "run by tests/pulse_listen_test, which sets up the sound server";

    const synth::BeaconPass pass = synth::RandomPass(kSeed, 1, false);
    ASSERT_EQ(pass.Frames.size(), 1u);
    synth::ToneSettings tone;
    tone.Wpm = 22;
    tone.PitchHz = 750;
    tone.SnrDb = 0;
    tone.DriftHz = 60;
    tone.FadeDepthDb = 3;
    tone.LeadSeconds = 2;
    tone.Seed = kSeed;
    synth::BeaconSynth beacon(pass.Text, tone);
    const QString recording = WorkDir() + QStringLiteral("/one-frame.wav");
    ASSERT_TRUE(synth::WriteRecording(recording.toStdString(), beacon, tone.SampleRate, synth::FileKind::Wav16));
    const double seconds = double(beacon.TotalFrames()) / tone.SampleRate;
    ASSERT_LT(seconds, 40.0) << "a short recording";

    QAudioDevice input;
    QStringList seen;
    for (const QAudioDevice& device : QMediaDevices::audioInputs()) {
        seen << QString::fromUtf8(device.id());
        if (device.id() == sourceName)
            input = device;
    }
    ASSERT_FALSE(input.isNull()) << "inputs listed: " << seen.join(QStringLiteral(", ")).toStdString();

    Listening& listener = window->Listener();
    listener.SetInputChooser([input](QWidget*) { return std::optional<QAudioDevice>(input); });
    auto* listen = window->findChild<QAction*>(QStringLiteral("MenuFileListen"));
    ASSERT_NE(listen, nullptr);
    listen->trigger();
    ASSERT_TRUE(listener.LiveRunning());
    EXPECT_TRUE(listen->isChecked());
    EXPECT_TRUE(StatusLine().startsWith(QStringLiteral("Listening to"))) << StatusLine().toStdString();

    QProcess player;
    player.start(QStringLiteral("paplay"), {QStringLiteral("-d"), sinkName, recording});
    ASSERT_TRUE(player.waitForStarted());
    // The frame shows soon after its last sign; the player ends with the tail.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.FrameCount >= 1; }, int(seconds * 1000) + 60000))
        << PasteBox().toPlainText().toStdString();
    // waitForFinished is false when the player has already ended (its end
    // was seen while the frame was awaited), so ask only while it runs.
    if (player.state() != QProcess::NotRunning) {
        ASSERT_TRUE(player.waitForFinished(30000));
    }
    EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(player.exitCode(), 0) << player.readAllStandardError().toStdString();
    QTest::qWait(1000);  // anything decoded from the tail would be in by now

    const QString text = PasteBox().toPlainText();
    const QString frame = QString::fromStdString(synth::FrameText(pass.Frames.front()));
    EXPECT_TRUE(text.contains(frame)) << frame.toStdString() << " not in:\n" << text.toStdString();
    EXPECT_EQ(state.FrameCount, 1);
    ASSERT_TRUE(state.FrameStore(1).Decoded());
    for (std::size_t c = 0; c < pass.Frames.front().size(); ++c)
        EXPECT_EQ(state.FrameStore(1).Field[c + 1], pass.Frames.front()[c]) << "field " << c + 1;
    EXPECT_EQ(Position(), "#1 / 1");

    listen->trigger();  // stops listening
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listener.Busy(); }, 30000));
    EXPECT_FALSE(listen->isChecked());
    EXPECT_TRUE(StatusLine().contains(QStringLiteral("Stopped listening"))) << StatusLine().toStdString();
}

// The streams that clients record from the sound server (one per listening
// sound card), as pactl lists them; the remapped source's own stream from
// the sink's monitor is not one.
QStringList RecordingStreams()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
    if (!pactl.waitForFinished(10000) || pactl.exitCode() != 0)
        return {QStringLiteral("pactl failed")};
    return QString::fromUtf8(pactl.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
        .filter(QStringLiteral("protocol-native"));
}

// Closing the window while it listens (and decodes what it hears) stops the
// sound card while the window is still whole: nothing queued for the
// window reaches a half-destroyed one (the sanitizers' builds see that),
// and the sound server has no stream from us left.
TEST_F(PulseListenTest, ClosingTheWindowWhileListeningLetsTheSoundCardGo)
{
    const QByteArray sourceName = qgetenv("QIRE_PULSE_SOURCE");
    ASSERT_FALSE(sourceName.isEmpty()) << "run by tests/pulse_listen_test, which sets up the sound server";
    QAudioDevice input;
    for (const QAudioDevice& device : QMediaDevices::audioInputs())
        if (device.id() == sourceName)
            input = device;
    ASSERT_FALSE(input.isNull());

    window->Listener().SetInputChooser([input](QWidget*) { return std::optional<QAudioDevice>(input); });
    auto* listen = window->findChild<QAction*>(QStringLiteral("MenuFileListen"));
    ASSERT_NE(listen, nullptr);
    listen->trigger();
    ASSERT_TRUE(window->Listener().LiveRunning());
    const auto streams = [] { return RecordingStreams().join(QLatin1Char('\n')).toStdString(); };
    ASSERT_TRUE(QTest::qWaitFor([] { return RecordingStreams().size() == 1; }, 10000)) << streams();
    QTest::qWait(2000);  // blocks heard, decoded and queued for the window

    window->close();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(QTest::qWaitFor([] { return RecordingStreams().isEmpty(); }, 10000)) << streams();
}

}  // namespace
}  // namespace qire::test
