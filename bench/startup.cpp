// qire-startup: the window program's start, timed from outside. It starts
// as qire does, opens the log named on its command line, and ends as soon as
// the first frame is shown. Its archive is qire's, in the data folder
// (XDG_DATA_HOME): bench/run points that at an empty folder and at one
// holding 100,000 frames.
#include "qire/telemetry/frame_store.h"
#include "qire/window/log_opening.h"
#include "qire/window/control_names.h"
#include "qire/window/main_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qire"));
    if (argc != 2) {
        std::fprintf(stderr, "usage: qire-startup LOG\n");
        return 2;
    }
    qire::TelemetryState state;
    qire::MainWindow window(state);
    window.show();
    // The log is read on its own thread; once it is shown and the event
    // loop has painted the window with the frame, stop.
    QObject::connect(&window.Logs(), &qire::LogOpening::LoadingEnded, &window, [&] {
        QTimer::singleShot(0, &window, [&] {
            const auto* position = window.findChild<QLineEdit*>(QString(qire::control::PositionBox));
            QCoreApplication::exit(position != nullptr && position->text().startsWith("#1 /") ? 0 : 1);
        });
    });
    window.Logs().Open(QString::fromLocal8Bit(argv[1]));
    return QApplication::exec();
}
