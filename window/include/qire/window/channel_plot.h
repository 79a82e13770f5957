// The history chart: the group "Frame1" captioned with the charted channels'
// names and units, and the chart of their values over the frames of a load.
// Lines of one unit share the value axis on the left; a second unit gets an
// axis on the right. A legend names the lines when there are several;
// hovering a point shows its frame and value; a rubber band drawn with the
// mouse zooms in, and the keyboard zooms and scrolls (see ChartView). It is
// handed its data; it knows nothing of where the data comes from.
#pragma once

#include <QGroupBox>
#include <QList>
#include <QPointF>
#include <QString>

#include <cstdint>

QT_BEGIN_NAMESPACE
class QCategoryAxis;
class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;
QT_END_NAMESPACE

namespace qire {

struct TelemetryState;

// One line of the chart: a channel's caption, its unit and its points.
struct PlotLine {
    QString Name;
    QString Unit;
    QList<QPointF> Points;

    bool operator==(const PlotLine&) const = default;
};

class ChannelPlot : public QGroupBox {
    Q_OBJECT

public:
    explicit ChannelPlot(QWidget* parent);

    // Plots the lines over frames 1 to `frames`; frame numbers without a
    // point stay on the axis as gaps, and a line is not drawn across them:
    // each run of frames one after another is a series of its own, in the
    // line's colour, with the line's name (the legend shows it once). The first line's unit takes the left
    // axis, the next other unit the right one; a line of a third unit is
    // left out (the caller keeps to two). A zoom is undone.
    void Plot(const QList<PlotLine>& lines, std::int64_t frames);

    QChart& Chart() const;
    QChartView& View() const { return *view_; }

    // Zoom by the keyboard or the menu: in and out by half of the frames
    // around the middle (every value stays in view), back to the whole load.
    void ZoomIn();
    void ZoomOut();
    void ResetZoom();

    // Whether a point's own tip is up (the mouse is on a point): the
    // view's general tool tip then waits.
    bool PointTipShown() const { return pointTip_; }

private:
    // The value axis of `unit`, or null for a third unit.
    QValueAxis* AxisOf(const QString& unit) const;
    void ShowPointTip(const QLineSeries* series, const QPointF& point, bool entered);

    QChartView* view_ = nullptr;
    bool pointTip_ = false;
    QList<QLineSeries*> series_;  // every line's pieces in order; the first one is never removed
    QCategoryAxis* frameAxis_ = nullptr;
    QValueAxis* valueAxis_ = nullptr;  // left: the first line's unit
    QValueAxis* rightAxis_ = nullptr;  // right: a second unit
    // What is plotted: the same data again (a sign typed into a line that
    // ends no frame) redraws nothing.
    QList<PlotLine> lines_;
    std::int64_t frames_ = -1;
};

// The points of `channel` over the kept frames of the load: one per frame
// that holds the channel's value (decoded, or partial with that field), at
// its frame number; a frame without it leaves no point.
QList<QPointF> ChannelPoints(const TelemetryState& state, int channel);

}  // namespace qire
