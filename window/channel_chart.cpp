/*
 * Plots one telemetry channel at a time against the frame numbers, with a group of exclusive radio
 * buttons to choose it. A click moves the highlight to the channel's value box, then the kept
 * frames are read from the shared state into the single line series and both axes are fitted to
 * them. The state is read only at that moment, so newly loaded frames appear once SelectChannel
 * runs again.
 */
#include "qire/window/channel_chart.h"

#include "qire/window/look.h"

#include <QButtonGroup>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGroupBox>
#include <QLineEdit>
#include <QLineSeries>
#include <QList>
#include <QPointF>
#include <QRadioButton>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace qire {
namespace {

// With more frames than this, only every few frame numbers carry a label,
// so that the labels stay readable.
constexpr std::int64_t kMaxFrameLabels = 25;

}  // namespace

ChannelChart::ChannelChart(QWidget* window, const TelemetryState& state, const TelemetryGroups& groups)
    : QObject(window), state_(state), groups_(groups)
{
    selectors_ = new QButtonGroup(this);
    selectors_->setExclusive(true);
    // Each button's id is its channel's index, so idClicked hands the handler an index it can use
    // directly in the tables.
    for (int c = 0; c < ChannelCount; ++c)
        selectors_->addButton(groups_.Selectors[static_cast<std::size_t>(c)], c);
    connect(selectors_, &QButtonGroup::idClicked, this, &ChannelChart::OnSelectorClicked);

    frame_ = new QGroupBox(window);
    frame_->setObjectName(QStringLiteral("Frame1"));
    frame_->setFont(look::ChartCaptionFont());
    look::PlaceTwips(frame_, 120, 5040, 10575, 3975);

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
    // The axes must belong to the chart before the series can be attached to them.
    chart->addAxis(frameAxis_, Qt::AlignBottom);
    chart->addAxis(valueAxis_, Qt::AlignLeft);
    series_->attachAxis(frameAxis_);
    series_->attachAxis(valueAxis_);

    view_ = new QChartView(chart, frame_);
    view_->setObjectName(QStringLiteral("MSChart1"));
    view_->setToolTip(QStringLiteral("graphical value"));
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setFont(look::ControlFont());
    look::PlaceTwips(view_, 120, 240, 10335, 3615);
}

void ChannelChart::OnSelectorClicked(int channel)
{
    // All boxes are reset, so the previously chosen channel need not be remembered.
    for (QLineEdit* box : groups_.ValueBoxes)
        look::SetBoxBackground(box, look::BoxBackground());
    look::SetBoxBackground(groups_.ValueBoxes[static_cast<std::size_t>(channel)], look::HighlightBackground());
    // The exclusive button group has already turned the other selectors off.
    SelectChannel(channel);
}

// Chooses a channel from code, with the same effect as a click. A selector that is already on
// returns early without redrawing; to refresh the chosen channel, call SelectChannel.
void ChannelChart::TurnOnSelector(int channel)
{
    QRadioButton* selector = groups_.Selectors[static_cast<std::size_t>(channel)];
    if (selector->isChecked())
        return;
    // setChecked does not emit idClicked, so the click handler is called by hand.
    selector->setChecked(true);
    OnSelectorClicked(channel);
}

void ChannelChart::SelectChannel(int channel)
{
    const auto c = static_cast<std::size_t>(channel);
    frame_->setTitle(QString::fromStdString(ChannelCaption(state_.ChannelTable[c])));
    // Without frames only the caption changes; the series and axes stay as they were.
    if (state_.FrameCount <= 0)
        return;

    // Frames the load did not decode have no values to plot: they are left
    // out, and their numbers stay on the axis as gaps.
    const std::int64_t frames = state_.KeptFrameCount();
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(frames));
    // Frame numbers start at 1 and serve as x values. If frame 3 of 4 was not decoded, the points
    // lie at 1, 2 and 4, and the line runs straight from 2 to 4.
    for (std::int64_t n = 1; n <= frames; ++n) {
        const FrameRecord& record = state_.FrameStore(n);
        if (record.Decoded())
            points.append(QPointF(static_cast<double>(n), record.Value[c]));
    }
    series_->replace(points);

    SetFrameAxis(frames);
    // With no decoded frame there is no lowest or highest point to dereference below, so the axis
    // gets a plain 0 to 1.
    if (points.isEmpty()) {
        SetValueAxis(0, 1);
        return;
    }
    const auto [lowest, highest] = std::minmax_element(
        points.cbegin(), points.cend(), [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    SetValueAxis(lowest->y(), highest->y());
}

void ChannelChart::SetFrameAxis(std::int64_t frames)
{
    // Old labels go first, because the axis ignores an appended label that it already has or whose
    // value is not beyond the last one.
    const QStringList old = frameAxis_->categoriesLabels();
    for (const QString& label : old)
        frameAxis_->remove(label);

    // 25 frames get a label each; 40 get 1, 2, 4 and so on to 40; from 51 on the step is 5, giving
    // 1, 5, 10. Frame 1 is labelled in every case.
    const std::int64_t step = frames <= kMaxFrameLabels ? 1 : (frames <= 2 * kMaxFrameLabels ? 2 : 5);
    for (std::int64_t n = 1; n <= frames; ++n) {
        if (n == 1 || n % step == 0)
            frameAxis_->append(QString::number(n), static_cast<double>(n));
    }
    // Half a frame of room on each side keeps the end points off the edges, and gives a single
    // frame a range of 0.5 to 1.5 instead of no width.
    frameAxis_->setStartValue(0.5);
    frameAxis_->setRange(0.5, static_cast<double>(frames) + 0.5);
}

void ChannelChart::SetValueAxis(double lowest, double highest)
{
    // Values from 3 to 5 get a margin of 0.1, so the range is 2.9 to 5.1 before rounding.
    double margin = (highest - lowest) * 0.05;
    // Equal values would give a range without height. A constant 40 gets a margin of 2, and a
    // constant 0 gets the minimum of 1.
    if (margin <= 0)
        margin = std::max(1.0, std::abs(highest) * 0.05);
    valueAxis_->setRange(lowest - margin, highest + margin);
    // Works on the range just set, widening it to round tick values, so it has to come last.
    valueAxis_->applyNiceNumbers();
}

}  // namespace qire
