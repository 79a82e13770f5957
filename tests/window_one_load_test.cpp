// One load at a time, in the real window offscreen: whatever is opened after
// whatever (a log, a recording, a paste, an empty or tiny recording) replaces
// the whole load on display, or is refused and leaves it whole. The table
// gives the steps and the window's state after them: frames, chart, the
// paste box's text, the audio readouts, the pinned pitch and the status line.
#include "window_fixture.h"

#include "qire/synth/beacon_synth.h"
#include "qire/synth/recording_writer.h"
#include "qire/window/listen_strip.h"
#include "qire/window/listening.h"
#include "qire/window/log_opening.h"

#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QSignalSpy>
#include <QTest>

#include <vector>

namespace qire::test {
namespace {

enum class Step {
    Recording,     // pass.flac: frames with status bytes 7 and 8
    Log,           // pass.log: four frames
    Paste,         // three frames pasted over the box
    EmptyWave,     // a .wav of zero bytes
    OneSampleWave, // a .wav holding one sample
    Undo,          // Ctrl+Z in the paste box
    Type,          // one key typed in the paste box
    Pin,           // a click on the waterfall pins 1680 Hz
};

struct OneLoadCase {
    const char* name;
    std::vector<Step> steps;
    std::int64_t frames;
    bool boxEmpty;
    bool readoutsEmpty;  // the strip shows no pitch, speed or SNR
    const char* statusHas;
    const char* statusHasNot;  // "" for nothing
};

class OneLoadTest : public WindowTest, public ::testing::WithParamInterface<OneLoadCase> {
protected:
    static constexpr int LongWait = 120000;

    QString Path(const char* name) const { return WorkDir() + QLatin1Char('/') + QLatin1String(name); }

    void WriteFixtures()
    {
        synth::ToneSettings tone;
        tone.SnrDb = 10;
        tone.SampleRate = 48000;
        synth::BeaconSynth beacon("DE QX0TLM " + FrameLine(7).toStdString() + " HI HI\nDE QX0TLM " +
                                      FrameLine(8).toStdString() + " HI HI\n",
                                  tone);
        ASSERT_TRUE(synth::WriteRecording(QFile::encodeName(Path("pass.flac")).toStdString(), beacon, 48000,
                                          synth::FileKind::Flac));
        QByteArray log;
        for (int n = 1; n <= 4; ++n)
            log += (FrameLine(0x40 + n) + QLatin1Char('\n')).toLatin1();
        WriteFile(Path("pass.log"), log);
        WriteFile(Path("empty.wav"), {});
        // RIFF header of 16-bit mono PCM at 8 kHz, and one sample.
        QByteArray wave("RIFF\x26\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0data\x02\0\0\0\x10\0",
                        46);
        WriteFile(Path("one-sample.wav"), wave);
    }

    // Opens `name` as File > Open would and waits until its load has ended.
    void Open(const char* name)
    {
        QSignalSpy ended(&window->Listener(), &Listening::Ended);
        window->Logs().Open(Path(name));
        WaitForLoad();
        if (window->Listener().Busy()) {
            ASSERT_TRUE(ended.wait(LongWait)) << name << " was not decoded";
        }
    }

    void Run(Step step)
    {
        switch (step) {
        case Step::Recording:
            Open("pass.flac");
            break;
        case Step::OneSampleWave:
            Open("one-sample.wav");
            break;
        case Step::Log:
            Open("pass.log");
            break;
        case Step::Paste:
            Paste(PassText(3));
            break;
        case Step::EmptyWave: {
            MessageBoxSeen seen;
            CloseNextMessageBox(seen);
            window->Logs().Open(Path("empty.wav"));
            EXPECT_TRUE(seen.seen) << "no word about the empty recording";
            break;
        }
        case Step::Undo:
            QTest::keyClick(&PasteBox(), Qt::Key_Z, Qt::ControlModifier);
            break;
        case Step::Type:
            QTest::keyClick(&PasteBox(), Qt::Key_X);
            break;
        case Step::Pin:
            emit Get<ListenStrip>(QStringLiteral("ListenStrip")).PitchPinned(1680.0);
            ASSERT_TRUE(window->Listener().PinnedPitch().has_value());
            break;
        }
    }

    qsizetype ChartPoints() const { return LinePoints(*Get<QChartView>(control::Chart).chart(), 0).size(); }
};

TEST_P(OneLoadTest, TheLastLoadIsTheWholeWindow)
{
    const OneLoadCase& c = GetParam();
    WriteFixtures();
    for (Step step : c.steps) {
        Run(step);
        if (HasFatalFailure())
            return;
    }
    EXPECT_EQ(state.FrameCount, c.frames);
    std::int64_t decoded = 0;
    for (std::int64_t n = 1; n <= state.KeptFrameCount(); ++n)
        decoded += state.FrameStore(n).Decoded() ? 1 : 0;
    EXPECT_EQ(ChartPoints(), decoded) << "the chart shows the frames of the load on display, and no other";
    EXPECT_EQ(PasteBox().ContentBytes() == 0, c.boxEmpty) << PasteBox().toPlainText().toStdString();
    EXPECT_EQ(Get<QLabel>(QStringLiteral("PitchLabel")).text() == QStringLiteral("Pitch -"), c.readoutsEmpty)
        << Get<QLabel>(QStringLiteral("PitchLabel")).text().toStdString();
    EXPECT_FALSE(window->Listener().PinnedPitch().has_value()) << "a pin outlived its audio";
    EXPECT_TRUE(StatusLine().contains(QLatin1String(c.statusHas))) << StatusLine().toStdString();
    if (*c.statusHasNot != '\0') {
        EXPECT_FALSE(StatusLine().contains(QLatin1String(c.statusHasNot))) << StatusLine().toStdString();
    }
    EXPECT_EQ(Position(), QStringLiteral("#1 / %1").arg(c.frames));
}

using S = Step;
INSTANTIATE_TEST_SUITE_P(
    Window, OneLoadTest,
    ::testing::Values(
        OneLoadCase{"LogAfterRecordingShowsTheLogAlone", {S::Recording, S::Log}, 4, true, true, "pass.log", "Decoded"},
        OneLoadCase{"KeyAfterThatDecodesTheBoxAlone", {S::Recording, S::Log, S::Type}, 0, false, true, "", "Decoded"},
        OneLoadCase{"RecordingAfterLogShowsTheRecordingAlone", {S::Log, S::Recording}, 2, false, false, "Decoded", "pass.log"},
        OneLoadCase{"RecordingAfterPasteReplacesIt", {S::Paste, S::Recording}, 2, false, false, "Decoded", ""},
        OneLoadCase{"EmptyWaveIsRefusedAndThePasteStays", {S::Paste, S::EmptyWave}, 3, false, true, "holds no sound", ""},
        OneLoadCase{"EmptyWaveIsRefusedAndTheLogStays", {S::Log, S::EmptyWave}, 4, true, true, "holds no sound", ""},
        OneLoadCase{"OneSampleWaveLeavesNoFrameOnTheChart", {S::Paste, S::OneSampleWave}, 0, true, true, "one-sample.wav", ""},
        OneLoadCase{"RecordingWithoutFramesAfterLogLeavesNoneOfIt", {S::Log, S::OneSampleWave}, 0, true, true, "one-sample.wav", "pass.log"},
        OneLoadCase{"PasteUndoneToEmptyLeavesNoFrameOnTheChart", {S::Paste, S::Undo}, 0, true, true, "", ""},
        OneLoadCase{"PinDoesNotCarryOverToTheNextRecording", {S::Recording, S::Pin, S::Recording}, 2, false, false, "Decoded", ""},
        OneLoadCase{"PinGoesWithALog", {S::Recording, S::Pin, S::Log}, 4, true, true, "pass.log", "Decoded"}),
    [](const ::testing::TestParamInfo<OneLoadCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qire::test
