#include "qire/window/channel_plot.h"

#include "qire/telemetry/frame_store.h"
#include "qire/window/control_names.h"
#include "qire/window/look.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QKeyEvent>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace qire {
namespace {

// With more frames in view than this, only every few frame numbers carry
// a label, so that the labels stay readable.
constexpr std::int64_t kMaxFrameLabels = 25;

// Labels the frame numbers in view (`from` to `to` on the axis, frames 1 to
// `frames`). Only frames in view get a label: Qt Charts draws the label of
// a category out of view at the plot's edge, where a zoomed chart's labels
// would pile up on each other.
void LabelFrames(QCategoryAxis* axis, double from, double to, std::int64_t frames)
{
    const QStringList old = axis->categoriesLabels();
    for (const QString& label : old)
        axis->remove(label);
    const std::int64_t first = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(from)));
    const std::int64_t last = std::min(frames, static_cast<std::int64_t>(std::floor(to)));
    const std::int64_t shown = last - first + 1;
    const std::int64_t step = shown <= kMaxFrameLabels ? 1 : (shown <= 2 * kMaxFrameLabels ? 2 : 5);
    for (std::int64_t n = first; n <= last; ++n) {
        if (n == 1 || n % step == 0)
            axis->append(QString::number(n), static_cast<double>(n));
    }
}

// The lines' colours, in the order of the lines (those of Qt's light chart
// theme): a line's pieces share one, however many pieces the lines before it have.
constexpr QRgb kLineColors[] = {0x209fdf, 0x99ca53, 0xf6a625, 0x6d5fd5, 0xbf593e};

// The runs of frames one after another: a frame without a point ends the
// line, so that a value is never drawn across a frame that did not hold
// it. A line without points is one empty run.
QList<QList<QPointF>> Runs(const QList<QPointF>& points)
{
    QList<QList<QPointF>> runs;
    for (const QPointF& point : points) {
        if (runs.isEmpty() || point.x() - runs.back().back().x() > 1.5)
            runs.append(QList<QPointF>());
        runs.back().append(point);
    }
    if (runs.isEmpty())
        runs.append(QList<QPointF>());
    return runs;
}

void SetValueAxis(QValueAxis* axis, double lowest, double highest)
{
    double margin = (highest - lowest) * 0.05;
    if (margin <= 0)
        margin = std::max(1.0, std::abs(highest) * 0.05);
    axis->setRange(lowest - margin, highest + margin);
    axis->applyNiceNumbers();
}

// The printf format of a value axis's labels for ticks `step` apart: as
// many decimals as the step needs, at most six.
QString LabelFormat(double step)
{
    if (!(step > 0) || !std::isfinite(step))
        return QStringLiteral("%g");
    // Two significant digits of the step at most; fewer when the step is
    // round (a step of 2 needs no decimals).
    const int most = std::clamp(static_cast<int>(std::ceil(-std::log10(step))) + 1, 0, 6);
    int decimals = 0;
    while (decimals < most && std::abs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-6)
        ++decimals;
    return QStringLiteral("%.%1f").arg(decimals);
}

// The chart's view takes the keyboard: + and - zoom around the middle, the
// arrows scroll a tenth of the plot, Home, 0 and Escape show the whole load.
// The mouse draws a rubber band to zoom in; the right button zooms out.
class ChartView : public QChartView {
public:
    ChartView(QChart* chart, QWidget* parent, ChannelPlot& plot) : QChartView(chart, parent), plot_(plot)
    {
        setRubberBand(QChartView::RectangleRubberBand);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    bool event(QEvent* event) override
    {
        // The general tip would replace a point's own ("Frame 4: 3.285")
        // while the mouse rests on the point.
        if (event->type() == QEvent::ToolTip && plot_.PointTipShown())
            return true;
        return QChartView::event(event);
    }
    bool viewportEvent(QEvent* event) override
    {
        // The mouse's tool tip event comes to the viewport first, where the
        // scene would hide the point's tip for want of a tip of its own.
        if (event->type() == QEvent::ToolTip && plot_.PointTipShown())
            return true;
        return QChartView::viewportEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        const QRectF area = chart()->plotArea();
        switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            plot_.ZoomIn();
            break;
        case Qt::Key_Minus:
            plot_.ZoomOut();
            break;
        case Qt::Key_Left:
            chart()->scroll(-area.width() / 10, 0);
            break;
        case Qt::Key_Right:
            chart()->scroll(area.width() / 10, 0);
            break;
        case Qt::Key_Up:
            chart()->scroll(0, area.height() / 10);
            break;
        case Qt::Key_Down:
            chart()->scroll(0, -area.height() / 10);
            break;
        case Qt::Key_Home:
        case Qt::Key_0:
        case Qt::Key_Escape:
            plot_.ResetZoom();
            break;
        default:
            QChartView::keyPressEvent(event);
            return;
        }
        event->accept();
    }

private:
    ChannelPlot& plot_;
};

}  // namespace

ChannelPlot::ChannelPlot(QWidget* parent) : QGroupBox(parent)
{
    setObjectName(QLatin1String(control::ChartGroup));
    setFont(look::ChartCaptionFont());
    look::PlaceTwips(this, 120, 5040, 10575, 3975);

    auto* chart = new QChart;
    chart->legend()->hide();
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->legend()->setFont(look::ControlFont());
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    frameAxis_ = new QCategoryAxis(chart);
    frameAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    frameAxis_->setLabelsFont(look::ControlFont());
    frameAxis_->setRange(0, 1);
    frameAxis_->setStartValue(0.5);
    // A zoom or a scroll: the labels follow the frames in view.
    connect(frameAxis_, &QValueAxis::rangeChanged, this,
            [this](qreal min, qreal max) { LabelFrames(frameAxis_, min, max, std::max<std::int64_t>(frames_, 0)); });
    valueAxis_ = new QValueAxis(chart);
    rightAxis_ = new QValueAxis(chart);
    for (QValueAxis* axis : {valueAxis_, rightAxis_}) {
        axis->setLabelsFont(look::ControlFont());
        axis->setTitleFont(look::ControlFont());
        axis->setLabelFormat(QStringLiteral("%g"));
        // A zoomed range starts anywhere: its labels are rounded to the
        // digits that the step between two ticks needs.
        connect(axis, &QValueAxis::rangeChanged, this, [axis](qreal min, qreal max) {
            axis->setLabelFormat(LabelFormat((max - min) / std::max(1, axis->tickCount() - 1)));
        });
    }
    chart->addAxis(frameAxis_, Qt::AlignBottom);
    chart->addAxis(valueAxis_, Qt::AlignLeft);
    chart->addAxis(rightAxis_, Qt::AlignRight);
    rightAxis_->setGridLineVisible(false);  // the left axis's grid is enough
    rightAxis_->hide();

    view_ = new ChartView(chart, this, *this);
    view_->setObjectName(QLatin1String(control::Chart));
    view_->setToolTip(QStringLiteral("graphical value"));
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setFont(look::ControlFont());
    look::PlaceTwips(view_, 120, 240, 10335, 3615);
    Plot({PlotLine{}}, 0);
    frames_ = -1;
}

QChart& ChannelPlot::Chart() const
{
    return *view_->chart();
}

QValueAxis* ChannelPlot::AxisOf(const QString& unit) const
{
    if (lines_.isEmpty() || unit == lines_.front().Unit)
        return valueAxis_;
    for (const PlotLine& line : lines_) {
        if (line.Unit != lines_.front().Unit)
            return line.Unit == unit ? rightAxis_ : nullptr;
    }
    return nullptr;
}

void ChannelPlot::Plot(const QList<PlotLine>& lines, std::int64_t frames)
{
    if (frames == frames_ && lines == lines_)
        return;
    lines_ = lines;
    frames_ = frames;
    QChart& chart = Chart();
    if (chart.isZoomed())
        chart.zoomReset();

    // The first series stays (it is the chosen channel's); the others are made again.
    while (series_.size() > 1) {
        QLineSeries* extra = series_.takeLast();
        chart.removeSeries(extra);
        delete extra;
    }
    struct Range {
        double Lowest = std::numeric_limits<double>::infinity();
        double Highest = -std::numeric_limits<double>::infinity();
    };
    if (lines.isEmpty() && !series_.isEmpty())
        series_.front()->clear();
    Range left;
    Range right;
    bool twoUnits = false;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const PlotLine& line = lines[k];
        QValueAxis* axis = AxisOf(line.Unit);
        if (axis == nullptr)
            continue;
        const QList<QList<QPointF>> runs = Runs(line.Points);
        for (qsizetype r = 0; r < runs.size(); ++r) {
            QLineSeries* series = nullptr;
            if (k == 0 && r == 0 && !series_.isEmpty()) {
                series = series_.front();
            } else {
                series = new QLineSeries(&chart);
                series->setPointsVisible(true);
                chart.addSeries(series);
                series->attachAxis(frameAxis_);
                series->attachAxis(axis);
                connect(series, &QLineSeries::hovered, this,
                        [this, series](const QPointF& point, bool state) { ShowPointTip(series, point, state); });
                series_.append(series);
            }
            series->setName(line.Name);
            series->setColor(QColor(kLineColors[static_cast<std::size_t>(k) % std::size(kLineColors)]));
            series->replace(runs[r]);
            // The legend names each line once, by its first piece.
            for (QLegendMarker* marker : chart.legend()->markers(series))
                marker->setVisible(r == 0);
        }
        Range& range = axis == valueAxis_ ? left : right;
        twoUnits = twoUnits || axis == rightAxis_;
        for (const QPointF& point : line.Points) {
            range.Lowest = std::min(range.Lowest, point.y());
            range.Highest = std::max(range.Highest, point.y());
        }
    }
    frameAxis_->setRange(0.5, static_cast<double>(frames) + 0.5);
    LabelFrames(frameAxis_, frameAxis_->min(), frameAxis_->max(), frames);
    for (auto [axis, range] : {std::pair{valueAxis_, left}, std::pair{rightAxis_, right}}) {
        if (range.Lowest > range.Highest)
            SetValueAxis(axis, 0, 1);
        else
            SetValueAxis(axis, range.Lowest, range.Highest);
    }
    // Units on the axes and names in the legend once there is more than
    // one line; a single line is named by the group's caption.
    const bool several = lines.size() > 1;
    valueAxis_->setTitleText(several ? lines.front().Unit : QString());
    QString rightUnit;
    for (const PlotLine& line : lines) {
        if (AxisOf(line.Unit) == rightAxis_) {
            rightUnit = line.Unit;
            break;
        }
    }
    rightAxis_->setTitleText(rightUnit);
    rightAxis_->setVisible(twoUnits);
    chart.legend()->setVisible(several);
}

void ChannelPlot::ShowPointTip(const QLineSeries* series, const QPointF& point, bool entered)
{
    pointTip_ = entered;
    if (!entered) {
        QToolTip::hideText();
        return;
    }
    // The nearest frame's own point, not the spot on the line between two.
    const QList<QPointF> points = series->points();
    const auto nearest = std::min_element(points.cbegin(), points.cend(), [&point](const QPointF& a, const QPointF& b) {
        return std::abs(a.x() - point.x()) < std::abs(b.x() - point.x());
    });
    if (nearest == points.cend())
        return;
    const QString text = tr("%1\nFrame %2: %3")
                             .arg(series->name())
                             .arg(static_cast<qlonglong>(std::llround(nearest->x())))
                             .arg(QLocale().toString(nearest->y(), 'g', 12));
    QToolTip::showText(QCursor::pos(), text, view_);
}

void ChannelPlot::ZoomIn()
{
    // The middle half of the frames, all values: a zoom into the middle
    // of the plot area could show no point at all.
    const QRectF area = Chart().plotArea();
    Chart().zoomIn(QRectF(area.left() + area.width() / 4, area.top(), area.width() / 2, area.height()));
}

void ChannelPlot::ZoomOut()
{
    Chart().zoomOut();
}

void ChannelPlot::ResetZoom()
{
    Chart().zoomReset();
}

QList<QPointF> ChannelPoints(const TelemetryState& state, int channel)
{
    const std::int64_t frames = state.KeptFrameCount();
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(frames));
    for (std::int64_t n = 1; n <= frames; ++n) {
        const FrameRecord& record = state.FrameStore(n);
        if (record.Known(static_cast<std::size_t>(channel)))
            points.append(QPointF(static_cast<double>(n), record.Value[static_cast<std::size_t>(channel)]));
    }
    return points;
}

}  // namespace qire
