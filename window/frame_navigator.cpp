#include "qire/window/frame_navigator.h"

#include "qire/window/control_names.h"
#include "qire/window/look.h"
#include "qire/window/telemetry_owner.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSignalBlocker>

#include <algorithm>

namespace qire {

FrameNavigator::FrameNavigator(QWidget* parent, TelemetryOwner& owner) : QScrollBar(Qt::Horizontal, parent), owner_(owner)
{
    setObjectName(QLatin1String(control::Navigator));
    setRange(1, 1);
    setValue(1);
    setSingleStep(1);
    setPageStep(1);
    setEnabled(false);
    setFocusPolicy(Qt::StrongFocus);
    look::PlaceTwips(this, 9480, 9120, 1215, 375);
    connect(this, &QScrollBar::valueChanged, &owner_, [this](int value) { owner_.GoTo(value); });
    connect(&owner_, &TelemetryOwner::LoadChanged, this, &FrameNavigator::FollowLoad);
    connect(&owner_, &TelemetryOwner::PositionChanged, this, [this] {
        const QSignalBlocker quiet(this);
        setValue(static_cast<int>(owner_.CurrentFrame()));
    });
}

void FrameNavigator::keyPressEvent(QKeyEvent* event)
{
    // Frames read like the lines of a list: Right and Down go on, Left and
    // Up back, PageDown and PageUp ten frames. Done here because a scroll
    // bar turns its keys round (it moves the view, not the content).
    int to = value();
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
        to += 1;
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        to -= 1;
        break;
    case Qt::Key_PageDown:
        to += PageFrames;
        break;
    case Qt::Key_PageUp:
        to -= PageFrames;
        break;
    case Qt::Key_Home:
        to = minimum();
        break;
    case Qt::Key_End:
        to = maximum();
        break;
    default:
        QScrollBar::keyPressEvent(event);
        return;
    }
    event->accept();
    setValue(to);
}

void FrameNavigator::paintEvent(QPaintEvent* event)
{
    QScrollBar::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

void FrameNavigator::FollowLoad()
{
    // The owner places the current frame within the load next.
    const QSignalBlocker quiet(this);
    setEnabled(true);
    const auto kept = static_cast<int>(owner_.State().KeptFrameCount());
    // Without frames the maximum 0 would lie below the minimum 1: the
    // navigator then spans 0 and 1.
    if (kept >= 1)
        setRange(1, kept);
    else
        setRange(0, 1);
    setValue(static_cast<int>(owner_.CurrentFrame()));
}

FramePositionBox::FramePositionBox(QWidget* parent, const TelemetryOwner& owner) : ElidedLineEdit(parent), owner_(owner)
{
    setObjectName(QLatin1String(control::PositionBox));
    setFrame(false);
    setReadOnly(true);
    setFocusPolicy(Qt::ClickFocus);  // read by eye; Tab goes on to the navigator
    setFont(look::ControlFont());
    look::SetBoxBackground(this, look::FormBackground());
    look::PlaceTwips(this, 8640, 9120, 735, 285);
    designed_ = geometry();
    connect(&owner_, &TelemetryOwner::LoadChanged, this, &FramePositionBox::ShowPosition);
    connect(&owner_, &TelemetryOwner::PositionChanged, this, &FramePositionBox::ShowPosition);
}

void FramePositionBox::ShowPosition()
{
    setText(QStringLiteral("#%1 / %2").arg(owner_.CurrentFrame()).arg(owner_.State().FrameCount));
    // The whole text always shows: a count too long for the designed
    // width takes room from the left neighbour, never cut.
    const int needed = fontMetrics().horizontalAdvance(text()) + (width() - TextRect().width());
    QRect place = designed_;
    if (needed > place.width())
        place.setLeft(place.right() + 1 - needed);
    if (place != geometry()) {
        setGeometry(place);
        if (neighbour_ != nullptr) {
            if (neighbourRight_ < 0)
                neighbourRight_ = neighbour_->geometry().right();
            QRect beside = neighbour_->geometry();
            beside.setRight(std::min(neighbourRight_, place.left() - 1));
            neighbour_->setGeometry(beside);
        }
    }
}

}  // namespace qire
