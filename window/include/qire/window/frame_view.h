// One frame at a time: the value and flag boxes of the shown frame, the
// navigator that picks it, the position box ("#4 / 17"), the status line, and
// the common ending of every load. Every shown frame also rewrites the
// frame report, so that the report always describes the frame on display.
#pragma once

#include "qire/decoder/frame_store.h"
#include "qire/window/telemetry_groups.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <string>

QT_BEGIN_NAMESPACE
class QLineEdit;
class QScrollBar;
class QWidget;
QT_END_NAMESPACE

namespace qire {

class ChannelChart;

class FrameView : public QObject {
    Q_OBJECT

public:
    FrameView(QWidget* window, TelemetryState& state, const TelemetryGroups& groups, ChannelChart& chart);

    // Shows record n and writes its report. A record that the load did not
    // decode shows empty boxes, and its one-line report goes to the status
    // line as well. A number that is not part of the load (0, or above the
    // count) shows nothing and writes no report.
    void ShowFrame(std::int64_t n);

    // After the last line of a load: navigator, position, frame, chart.
    // `loadNote` is what the status line says about the load when the shown
    // frame needs no message of its own (empty for pasted text).
    void RefreshAfterLoad(const QString& loadNote = {});

    // Shows the frame the navigator stands at again (after a failed load
    // emptied boxes that must go on showing the last good load).
    void ShowCurrentFrame();

    // Puts a message of the window's own into the status line.
    void ShowMessage(const QString& message);

private:
    void OnNavigatorChanged(int value);
    // The navigator's range for the load; may move it, which shows a frame.
    void SetNavigatorMaximum(std::int64_t maximum);
    QString PositionText() const;
    void ClearFrameBoxes();
    void FillFrameBoxes(const FrameRecord& record, const std::string& decimalSeparator);
    void SetStatus(const QString& frameMessage, const QString& writeError);

    QWidget* window_;  // the client area; its window carries the mouse pointer
    TelemetryState& state_;
    const TelemetryGroups& groups_;
    ChannelChart& chart_;
    QLineEdit* statusLine_ = nullptr;   // Text7
    QLineEdit* positionBox_ = nullptr;  // Text2
    QScrollBar* navigator_ = nullptr;   // HScroll1
    QString loadNote_;
};

}  // namespace qire
