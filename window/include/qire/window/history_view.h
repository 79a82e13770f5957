// View > History: channels over UTC time across everything in the archive,
// a window of its own. Points where frames were heard, nothing where none
// were (the gaps between passes stay empty); a date-time axis; a rectangle
// drawn with the mouse zooms in (to a day, to a pass), a right-click zooms
// out, Whole and Last day jump. Filters: time range, source, status. A click
// on a point opens that frame; File... exports the range shown as the CSV
// qire-decode writes. Only the times and fields of the frames are read; each
// line hands the chart at most two points a column of pixels of the range
// shown (ThinPerColumn), thinned again on every zoom and resize.
#pragma once

#include "qire/archive/archive.h"
#include "qire/telemetry/channel_table.h"

#include <QPointF>
#include <QTimer>
#include <QWidget>

#include <vector>

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QComboBox;
class QDateTimeAxis;
class QDateTimeEdit;
class QLabel;
class QListWidget;
class QScatterSeries;
QT_END_NAMESPACE

namespace qire {

class HistoryView : public QWidget {
    Q_OBJECT
public:
    HistoryView(const ChannelTable& channels, QWidget* parent = nullptr);

    // Reads the archive again (after new frames, or another archive) and
    // shows it whole, or, with `keepSpan`, keeps the span shown (frames
    // heard while the user looks at a day).
    void Show(archive::Archive* archive, bool keepSpan = false);
    // Plots `channels` (1 to 11), as if ticked.
    void SetChannels(const std::vector<int>& channels);
    // The frames the filters take, in time order: times and fields.
    const std::vector<archive::TimedFields>& Frames() const { return frames_; }
    // The frames plotted between the time axis' ends, as CSV.
    std::string RangeCsv() const;
    QChartView& Chart() const { return *view_; }
    // Zooms the time axis to [from, to).
    void ZoomTo(UtcMs from, UtcMs to);
    void ZoomToAll();

signals:
    // A point was clicked: its frame.
    void FrameChosen(const qire::archive::StoredFrame& frame);

private:
    void Reload();
    void Plot();
    // Hands each line the points of the range shown, thinned to its width.
    void Thin();
    void PointClicked(const QPointF& point);
    void ExportCsv();
    archive::FrameQuery Query() const;

    const ChannelTable& channels_;
    archive::Archive* archive_ = nullptr;
    std::vector<archive::TimedFields> frames_;
    // One line a ticked channel: every point, and the series drawn.
    struct Line {
        QScatterSeries* Series = nullptr;
        std::vector<QPointF> Points;
    };
    std::vector<Line> lines_;
    QTimer thin_;  // a zoom or a resize thins again once its events are done
    QListWidget* channelList_;
    QComboBox* source_;
    QComboBox* status_;
    QDateTimeEdit* from_;
    QDateTimeEdit* to_;
    QLabel* count_;
    QChart* chart_;
    QChartView* view_;
    QDateTimeAxis* timeAxis_ = nullptr;
};

}  // namespace qire
