#include "qire/window/channel_plot.h"

#include "qire/decoder/frame_store.h"
#include "qire/window/control_names.h"
#include "qire/window/look.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace qire {
namespace {

// With more frames than this, only every few frame numbers carry a label,
// so that the labels stay readable.
constexpr std::int64_t kMaxFrameLabels = 25;

void SetFrameAxis(QCategoryAxis* axis, std::int64_t frames)
{
    const QStringList old = axis->categoriesLabels();
    for (const QString& label : old)
        axis->remove(label);

    const std::int64_t step = frames <= kMaxFrameLabels ? 1 : (frames <= 2 * kMaxFrameLabels ? 2 : 5);
    for (std::int64_t n = 1; n <= frames; ++n) {
        if (n == 1 || n % step == 0)
            axis->append(QString::number(n), static_cast<double>(n));
    }
    axis->setStartValue(0.5);
    axis->setRange(0.5, static_cast<double>(frames) + 0.5);
}

void SetValueAxis(QValueAxis* axis, double lowest, double highest)
{
    double margin = (highest - lowest) * 0.05;
    if (margin <= 0)
        margin = std::max(1.0, std::abs(highest) * 0.05);
    axis->setRange(lowest - margin, highest + margin);
    axis->applyNiceNumbers();
}

}  // namespace

ChannelPlot::ChannelPlot(QWidget* parent) : QGroupBox(parent)
{
    setObjectName(QLatin1String(control::ChartGroup));
    setFont(look::ChartCaptionFont());
    look::PlaceTwips(this, 120, 5040, 10575, 3975);

    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    series_ = new QLineSeries(chart);
    series_->setPointsVisible(true);
    chart->addSeries(series_);
    frameAxis_ = new QCategoryAxis(chart);
    frameAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    frameAxis_->setLabelsFont(look::ControlFont());
    frameAxis_->setRange(0, 1);
    valueAxis_ = new QValueAxis(chart);
    valueAxis_->setLabelsFont(look::ControlFont());
    valueAxis_->setLabelFormat(QStringLiteral("%g"));
    chart->addAxis(frameAxis_, Qt::AlignBottom);
    chart->addAxis(valueAxis_, Qt::AlignLeft);
    series_->attachAxis(frameAxis_);
    series_->attachAxis(valueAxis_);

    auto* view = new QChartView(chart, this);
    view->setObjectName(QLatin1String(control::Chart));
    view->setToolTip(QStringLiteral("graphical value"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setFont(look::ControlFont());
    look::PlaceTwips(view, 120, 240, 10335, 3615);
}

void ChannelPlot::Plot(const QList<QPointF>& points, std::int64_t frames)
{
    if (frames == frames_ && points == points_)
        return;
    points_ = points;
    frames_ = frames;
    series_->replace(points);
    SetFrameAxis(frameAxis_, frames);
    if (points.isEmpty()) {
        SetValueAxis(valueAxis_, 0, 1);
        return;
    }
    const auto [lowest, highest] = std::minmax_element(
        points.cbegin(), points.cend(), [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    SetValueAxis(valueAxis_, lowest->y(), highest->y());
}

QList<QPointF> ChannelPoints(const TelemetryState& state, int channel)
{
    const std::int64_t frames = state.KeptFrameCount();
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(frames));
    for (std::int64_t n = 1; n <= frames; ++n) {
        const FrameRecord& record = state.FrameStore(n);
        if (record.Decoded())
            points.append(QPointF(static_cast<double>(n), record.Value[static_cast<std::size_t>(channel)]));
    }
    return points;
}

}  // namespace qire
