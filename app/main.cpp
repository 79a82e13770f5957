// qire: starts the main window on the telemetry state that lives for the
// run. A log file named on the command line is opened as File > Open would
// open it, once the window is shown: it is read on its own thread while the
// window draws itself and answers.
#include "command_line.h"
#include "qire/telemetry/frame_store.h"
#include "qire/window/log_opening.h"
#include "qire/window/main_window.h"

#include <QApplication>

#include <cstdio>

#ifndef QIRE_VERSION
#define QIRE_VERSION "unknown"
#endif

namespace {

// Prints the parser's answer; the exit status for Help, Version and Error.
int Answer(const qire::CommandLine& line)
{
    if (line.Do == qire::CommandLine::Action::Error) {
        std::fprintf(stderr, "qire: %s\nTry 'qire --help' for more information.\n", qPrintable(line.Text));
        return 2;
    }
    const QByteArray text = line.Text.toLocal8Bit();
    if (std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout) != std::size_t(text.size())
        || std::fflush(stdout) != 0) {
        std::perror("qire: write error");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("qire"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QIRE_VERSION));

    // Help and version are answered without a window system, so that they
    // work on a machine with no display.
    if (qire::AsksHelpOrVersion(argc, argv)) {
        QCoreApplication app(argc, argv);
        return Answer(qire::ParseCommandLine(QCoreApplication::arguments()));
    }

    QApplication app(argc, argv);  // takes the window system's own options (-platform...) first
    const qire::CommandLine line = qire::ParseCommandLine(QApplication::arguments());
    if (line.Do != qire::CommandLine::Action::Run)
        return Answer(line);

    qire::TelemetryState state;
    qire::MainWindow window(state);
    window.show();
    if (!line.Log.isEmpty())
        window.Logs().Open(qire::NativeArgument(argc, argv, line.Log));
    return QApplication::exec();
}
