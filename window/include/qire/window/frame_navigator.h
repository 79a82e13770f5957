// The navigator at the bottom right that picks the frame on display, and the
// position box beside it ("#4 / 17"). Both follow the state owner: after a
// load the navigator spans the kept frames and stands at the current frame;
// moving it asks the owner to show that frame. The navigator takes the
// keyboard: arrows step one frame, PageDown/PageUp ten frames on or back,
// Home/End go to the first and the last frame.
#pragma once

#include "qire/window/elided_line_edit.h"

#include <QScrollBar>

namespace qire {

class TelemetryOwner;

class FrameNavigator : public QScrollBar {
    Q_OBJECT

public:
    FrameNavigator(QWidget* parent, TelemetryOwner& owner);

    // Frames that PageDown and PageUp step (the arrows and a click on the
    // track step one).
    static constexpr int PageFrames = 10;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A scroll bar draws no focus of its own: the navigator does, so that
    // the keyboard's place is seen.
    void paintEvent(QPaintEvent* event) override;

private:
    void FollowLoad();

    TelemetryOwner& owner_;
};

class FramePositionBox : public ElidedLineEdit {
    Q_OBJECT

public:
    FramePositionBox(QWidget* parent, const TelemetryOwner& owner);

    // The control on the box's left (the status line): when a large count
    // needs more room than the box's designed width, the box grows to the
    // left and that control ends where the box begins.
    void SetLeftNeighbour(QWidget* neighbour) { neighbour_ = neighbour; }

private:
    // "#", the current frame number, " / ", the load's frame count.
    void ShowPosition();

    const TelemetryOwner& owner_;
    QWidget* neighbour_ = nullptr;
    QRect designed_;  // the box's place as laid out
    int neighbourRight_ = -1;  // where the neighbour ends as laid out
};

}  // namespace qire
