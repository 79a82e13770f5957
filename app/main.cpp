// qire: starts the main window on the telemetry state that lives for the
// run. A log file named as the only argument is opened at once, as File >
// Open would open it.
#include "qire/decoder/frame_store.h"
#include "qire/window/log_opening.h"
#include "qire/window/main_window.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qire"));

    qire::TelemetryState state;
    qire::MainWindow window(state);
    window.show();
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() == 2)
        window.Logs().Open(arguments.at(1));
    return QApplication::exec();
}
