// What a user of the window waits for: one typed character in a paste box
// holding 1 MB of beacon text (re-decode, frame view, report, chart), and
// opening a log of 100,000 lines through the File > Open path.
#include "generated_log.h"
#include "qire/decoder/frame_store.h"
#include "qire/window/log_opening.h"
#include "qire/window/main_window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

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
    auto* box = under.window->findChild<QPlainTextEdit*>(QStringLiteral("Text8"));
    box->setPlainText(PastedText(1u << 20));
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(box->document()->characterCount() / 2);
    box->setTextCursor(cursor);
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
    for (auto _ : state)
        under.window->Logs().Open(log);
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
