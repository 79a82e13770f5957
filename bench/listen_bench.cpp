// Listening at 48 kHz, as the window does it during a pass: a recorded pass
// at 48 kHz comes in real time through the same road as the sound card's
// audio (buffer, resampling on the decoder's thread, decoder, waterfall,
// paste box, frames), in the real window offscreen. Prints the CPU time the
// whole program took against the time that passed, as a share of one core.
// Usage: listen_bench SECONDS WORK_DIR
#include "qire/telemetry/frame_store.h"
#include "qire/listen/recording_source.h"
#include "qire/synth/beacon_synth.h"
#include "qire/synth/recording_writer.h"
#include "qire/window/listening.h"
#include "qire/window/main_window.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: listen_bench SECONDS WORK_DIR\n");
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    const std::string path = std::string(argv[2]) + "/pass-48k.wav";
    QDir::setCurrent(QString::fromLocal8Bit(argv[2]));  // temp.info goes there

    // Frames every 25 s or so at 0 dB, noise around them, at 48 kHz.
    std::string text;
    for (int n = 0; n < int(seconds / 25.0) + 1; ++n)
        text += "DE QX0TLM QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2 HI HI\n";
    qire::synth::ToneSettings tone;
    tone.SampleRate = 48000;
    tone.SnrDb = 0;
    qire::synth::BeaconSynth beacon(text, tone);
    if (!qire::synth::WriteRecording(path, beacon, 48000, qire::synth::FileKind::Wav16)) {
        std::fprintf(stderr, "listen_bench: cannot write %s\n", path.c_str());
        return 1;
    }

    qire::TelemetryState state;
    qire::MainWindow window(state);
    window.show();
    QCoreApplication::processEvents();

    auto source = std::make_unique<qire::listen::RecordingSource>(qire::listen::RecordingSource::Pace::RealTime);
    if (source->Open(path) != qire::audio::ReadError::None) {
        std::fprintf(stderr, "listen_bench: cannot read %s\n", path.c_str());
        return 1;
    }
    const double audioSeconds = source->TotalSeconds();
    QEventLoop loop;
    QObject::connect(&window.Listener(), &qire::Listening::Ended, &loop, &QEventLoop::quit);
    const double cpuBefore = CpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    window.Listener().Start(std::move(source));
    loop.exec();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const double cpu = CpuSeconds() - cpuBefore;
    std::printf("{\"audio_s\": %.1f, \"wall_s\": %.1f, \"cpu_s\": %.2f, \"cpu_percent\": %.1f, \"frames\": %lld}\n",
                audioSeconds, wall, cpu, 100.0 * cpu / wall, static_cast<long long>(state.FrameCount));
    return 0;
}
