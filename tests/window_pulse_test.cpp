// The window listening to a real sound server: tests/pulse_listen_test
// starts a PulseAudio daemon of its own with a null sink and a source that
// remaps the sink's monitor, and runs this test in it. The test chooses that
// source as the Listen input, plays the sample recording into the sink with
// paplay, and waits for the recording's frames to show in the window.
#include "window_fixture.h"

#include "qire/window/listening.h"

#include <QAction>
#include <QMediaDevices>
#include <QProcess>
#include <QTest>

#include <cstdlib>

namespace qire::test {
namespace {

class PulseListenTest : public WindowTest {};

TEST_F(PulseListenTest, FramesOfThePlayedRecordingShow)
{
    const QByteArray sourceName = qgetenv("QIRE_PULSE_SOURCE");
    const QString sinkName = qEnvironmentVariable("QIRE_PULSE_SINK");
    const QString recording = qEnvironmentVariable("QIRE_PULSE_RECORDING");
    ASSERT_FALSE(sourceName.isEmpty() || sinkName.isEmpty() || recording.isEmpty())
        << "run by tests/pulse_listen_test, which sets up the sound server";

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
    // The recording lasts about two minutes; its last frame shows soon after.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.FrameCount >= 3; }, 240000));
    player.waitForFinished(30000);
    EXPECT_EQ(player.exitCode(), 0) << player.readAllStandardError().toStdString();

    const QString text = PasteBox().toPlainText();
    for (const char* frame : {"QIRE 51 A7 7C C2 41 B1 4A EC C3 0D 70", "QIRE 54 03 B1 A8 D1 5D 7C 94 3B 5E 85",
                              "QIRE 80 FE ED E4 03 63 B0 19 74 E4 7F"})
        EXPECT_TRUE(text.contains(QLatin1String(frame))) << frame << " not in:\n" << text.toStdString();
    EXPECT_EQ(state.FrameCount, 3);
    for (std::int64_t n = 1; n <= 3; ++n)
        EXPECT_TRUE(state.FrameStore(n).Decoded()) << "frame " << n;

    listen->trigger();  // stops listening
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listener.Busy(); }, 30000));
    EXPECT_FALSE(listen->isChecked());
    EXPECT_TRUE(StatusLine().contains(QStringLiteral("Stopped listening"))) << StatusLine().toStdString();
}

}  // namespace
}  // namespace qire::test
