// The navigator at the bottom right that picks the frame on display, and the
// position box beside it ("#4 / 17"). Both follow the state owner: after a
// load the navigator spans the kept frames and stands at the current frame;
// moving it asks the owner to show that frame.
#pragma once

#include <QLineEdit>
#include <QScrollBar>

namespace qire {

class TelemetryOwner;

class FrameNavigator : public QScrollBar {
    Q_OBJECT

public:
    FrameNavigator(QWidget* parent, TelemetryOwner& owner);

private:
    void FollowLoad();

    TelemetryOwner& owner_;
};

class FramePositionBox : public QLineEdit {
    Q_OBJECT

public:
    FramePositionBox(QWidget* parent, const TelemetryOwner& owner);

private:
    // "#", the current frame number, " / ", the load's frame count.
    void ShowPosition();

    const TelemetryOwner& owner_;
};

}  // namespace qire
