// Form1, the program's only working window. It places the pieces (telemetry
// groups, chart, frame view, paste box), holds the menus and runs the
// start-up sequence; the pieces do the work of their events.
#pragma once

#include "qire/decoder/frame_store.h"
#include "qire/window/telemetry_groups.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

QT_BEGIN_NAMESPACE
class QDragEnterEvent;
class QDropEvent;
class QPushButton;
class QShowEvent;
QT_END_NAMESPACE

namespace qire {

class AboutWindow;
class ChannelChart;
class FrameView;
class LogOpening;
class PasteBox;
class PictureExport;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // The window reads and writes `state` for its whole life. `programDir`
    // is where "conf.ini" and our own converter are (the program's own
    // directory unless a test says otherwise).
    explicit MainWindow(TelemetryState& state, const QString& programDir = {}, QWidget* parent = nullptr);

    // The common ending of every load (for the input paths).
    FrameView& Frames() { return *frameView_; }
    LogOpening& Logs() { return *logOpening_; }
    PictureExport& Pictures() { return *pictureExport_; }

    // Info: the about window, created once and brought forward after.
    void ShowAbout();

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void StartUp();
    // Whether `event` brings one local file (a log dropped on the window).
    static QString DroppedFile(const QDropEvent* event);

    TelemetryState& state_;
    TelemetryGroups groups_;
    ChannelChart* chart_ = nullptr;
    FrameView* frameView_ = nullptr;
    PasteBox* pasteBox_ = nullptr;
    LogOpening* logOpening_ = nullptr;
    PictureExport* pictureExport_ = nullptr;
    QPushButton* pictureButton_ = nullptr;  // Command1, "S"
    QPointer<AboutWindow> about_;
    QString programDir_;
    bool centred_ = false;
};

}  // namespace qire
