// qire: starts the main window on the telemetry state that lives for the run.
#include "decoder/frame_store.h"
#include "window/main_window.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qire"));

    qire::TelemetryState state;
    qire::MainWindow window(state);
    window.show();
    return QApplication::exec();
}
