// The history chart: the group "Frame1" captioned with a channel's name and
// unit, and the chart of that channel's values over the frames of a load.
// It is handed its data; it knows nothing of where the data comes from.
#pragma once

#include <QGroupBox>
#include <QList>
#include <QPointF>

#include <cstdint>

QT_BEGIN_NAMESPACE
class QCategoryAxis;
class QChartView;
class QLineSeries;
class QValueAxis;
QT_END_NAMESPACE

namespace qire {

struct TelemetryState;

class ChannelPlot : public QGroupBox {
    Q_OBJECT

public:
    explicit ChannelPlot(QWidget* parent);

    // Plots one point per (frame number, value) over frames 1 to `frames`;
    // frame numbers without a point stay on the axis as gaps.
    void Plot(const QList<QPointF>& points, std::int64_t frames);

private:
    QLineSeries* series_ = nullptr;
    QCategoryAxis* frameAxis_ = nullptr;
    QValueAxis* valueAxis_ = nullptr;
    // What is plotted: the same data again (a sign typed into a line that
    // ends no frame) redraws nothing.
    QList<QPointF> points_;
    std::int64_t frames_ = -1;
};

// The points of `channel` over the kept frames of the load: one per decoded
// frame, at its frame number.
QList<QPointF> ChannelPoints(const TelemetryState& state, int channel);

}  // namespace qire
