// What a user of the window waits for: one typed character in the middle of
// a paste box holding 1 MB of beacon text (decode from that line, frame view,
// report, chart) or 5 MB on one line, one sign appended at the end of such a box (as a live
// decoder adds it), an hour of beacon text arriving sign by sign at 22 WPM,
// and opening a log of 100,000 lines through the File > Open path.
#include "generated_log.h"
#include "qire/telemetry/frame_store.h"
#include "qire/window/log_opening.h"
#include "qire/window/control_names.h"
#include "qire/window/main_window.h"
#include "qire/window/paste_box.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

namespace {

// A window in a temporary working directory, where "temp.info" lands.
struct WindowUnderTest {
    WindowUnderTest()
    {
        QDir::setCurrent(dir.path());
        window = std::make_unique<qire::MainWindow>(state, dir.path());
        window->show();
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    qire::TelemetryState state;
    std::unique_ptr<qire::MainWindow> window;
};

// Pasted beacon text as a Morse reader writes it: frames run together with
// "HI HI" between them, lines broken now and then.
QString PastedText(std::size_t bytes)
{
    QString text;
    for (std::size_t i = 0; static_cast<std::size_t>(text.size()) < bytes; ++i) {
        QString line = QString::fromStdString(qire::bench::GeneratedLine(i));
        if (line.endsWith(QStringLiteral(" HIHI")))
            line.chop(5);
        text += line;
        text += i % 8 == 7 ? QStringLiteral("\n") : QStringLiteral(" HI HI ");
    }
    return text;
}

void BM_TypeIntoPasteBox(benchmark::State& state)
{
    WindowUnderTest under;
    auto* box = under.window->findChild<qire::PasteBox*>(QString(qire::control::PasteBox));
    box->setPlainText(PastedText(1u << 20));
    box->SetCursor(box->ContentBytes() / 2, box->ContentBytes() / 2);
    bool insert = true;
    for (auto _ : state) {
        // A typed character, then its deletion on the next round, so that
        // the content stays the same size.
        QTest::keyClick(box, insert ? Qt::Key_X : Qt::Key_Backspace);
        insert = !insert;
    }
    state.counters["frames"] = static_cast<double>(under.state.FrameCount);
}
BENCHMARK(BM_TypeIntoPasteBox)->Unit(benchmark::kMillisecond)->UseRealTime();

// One typed character in the middle of a box holding 5 MB on one line
// (frames run together without a separator, as a reader that lost its line
// breaks writes them), then its deletion on the next round. The window's
// event loop runs after each key, so that the repaint is counted.
void BM_TypeIntoOneLongLine(benchmark::State& state)
{
    WindowUnderTest under;
    auto* box = under.window->findChild<qire::PasteBox*>(QString(qire::control::PasteBox));
    QString line;
    while (line.size() < 5 * 1000 * 1000)
        line += QStringLiteral("QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2 ");
    box->setPlainText(line);
    QCoreApplication::processEvents();
    box->SetCursor(box->ContentBytes() / 2, box->ContentBytes() / 2);
    bool insert = true;
    for (auto _ : state) {
        QTest::keyClick(box, insert ? Qt::Key_X : Qt::Key_Backspace);
        QCoreApplication::processEvents();
        insert = !insert;
    }
    state.counters["frames"] = static_cast<double>(under.state.FrameCount);
}
BENCHMARK(BM_TypeIntoOneLongLine)->Unit(benchmark::kMillisecond)->UseRealTime();

// One sign appended at the end of a 1 MB box, then taken away again on the
// next round, so that the content stays the same size.
void BM_AppendSignToPasteBox(benchmark::State& state)
{
    WindowUnderTest under;
    auto* box = under.window->findChild<qire::PasteBox*>(QString(qire::control::PasteBox));
    box->setPlainText(PastedText(1u << 20));
    bool append = true;
    for (auto _ : state) {
        if (append)
            box->AppendDecoded(QStringLiteral("5"));
        else
            box->ReplaceRange(box->ContentBytes() - 1, box->ContentBytes(), QString());
        append = !append;
    }
    state.counters["frames"] = static_cast<double>(under.state.FrameCount);
}
BENCHMARK(BM_AppendSignToPasteBox)->Unit(benchmark::kMillisecond)->UseRealTime();

// An hour of a live decoder's text: at 22 WPM (PARIS timing, 50 dot units a
// word) a sign or a word gap arrives about every 0.45 s, some 8,000 in the
// hour, each appended at the end of the box. The counters give the cost of
// the first and the last ten minutes: equal when the total is linear.
void BM_HourOfSignsAt22Wpm(benchmark::State& state)
{
    constexpr double kSignsPerMinute = 22 * 50 / 8.0;  // a sign with its gap is about 8 dot units
    constexpr auto kSigns = static_cast<std::size_t>(kSignsPerMinute * 60);
    const QString text = PastedText(kSigns + 64);
    double firstTen = 0;
    double lastTen = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WindowUnderTest under;
        auto* box = under.window->findChild<qire::PasteBox*>(QString(qire::control::PasteBox));
        state.ResumeTiming();
        const auto tenMinutes = kSigns / 6;
        auto start = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < kSigns; ++i) {
            if (i == tenMinutes) {
                firstTen += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            } else if (i == kSigns - tenMinutes) {
                start = std::chrono::steady_clock::now();
            }
            box->AppendDecoded(text.mid(static_cast<qsizetype>(i), 1));
        }
        lastTen += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["frames"] = static_cast<double>(under.state.FrameCount);
        state.PauseTiming();
        under.window.reset();
        state.ResumeTiming();
    }
    state.counters["signs"] = static_cast<double>(kSigns);
    state.counters["first_10_min_s"] = benchmark::Counter(firstTen, benchmark::Counter::kAvgIterations);
    state.counters["last_10_min_s"] = benchmark::Counter(lastTen, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HourOfSignsAt22Wpm)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_OpenLog(benchmark::State& state)
{
    WindowUnderTest under;
    const QString log = under.dir.filePath("pass.txt");
    {
        QFile file(log);
        file.open(QIODevice::WriteOnly);
        for (std::size_t i = 0; i < 100000; ++i)
            file.write((qire::bench::GeneratedLine(i) + "\r\n").c_str());
    }
    for (auto _ : state) {
        under.window->Logs().Open(log);
        // Read on its own thread: the figure is until the load is on display.
        if (!QTest::qWaitFor([&] { return !under.window->Logs().Loading(); }, 600000))
            state.SkipWithError("the log was not read within 10 minutes");
    }
    state.counters["frames"] = static_cast<double>(under.state.FrameCount);
}
BENCHMARK(BM_OpenLog)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
