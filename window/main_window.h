// Form1, the program's only working window. It places the pieces (telemetry
// groups, chart, frame view, paste box), holds the menus and runs the
// start-up sequence; the pieces do the work of their events.
#pragma once

#include "decoder/frame_store.h"
#include "window/telemetry_groups.h"

#include <QMainWindow>

QT_BEGIN_NAMESPACE
class QPushButton;
class QShowEvent;
QT_END_NAMESPACE

namespace qire {

class ChannelChart;
class FrameView;
class PasteBox;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // The window reads and writes `state` for its whole life.
    explicit MainWindow(TelemetryState& state, QWidget* parent = nullptr);

    // The common ending of every load (for the input paths).
    FrameView& Frames() { return *frameView_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildMenus();
    void StartUp();

    TelemetryState& state_;
    TelemetryGroups groups_;
    ChannelChart* chart_ = nullptr;
    FrameView* frameView_ = nullptr;
    PasteBox* pasteBox_ = nullptr;
    // Command1, the "S" picture button: shown, its handler comes with the
    // window picture export.
    QPushButton* pictureButton_ = nullptr;
    bool centred_ = false;
};

}  // namespace qire
