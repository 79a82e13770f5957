// View > History: channels over UTC time across everything in the archive,
// a window of its own. Points where frames were heard, nothing where none
// were (the gaps between passes stay empty); a date-time axis; a rectangle
// drawn with the mouse zooms in (to a day, to a pass), a right-click zooms
// out, Whole and Last day jump. Filters: time range, source, status. A click
// on a point opens that frame; File... exports the range shown as the CSV
// qire-decode writes.
#pragma once

#include "qire/archive/archive.h"
#include "qire/decoder/channel_table.h"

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
QT_END_NAMESPACE

namespace qire {

class HistoryView : public QWidget {
    Q_OBJECT
public:
    HistoryView(const ChannelTable& channels, QWidget* parent = nullptr);

    // Reads the archive again (after new frames, or another archive).
    void Show(archive::Archive* archive);
    // Plots `channels` (1 to 11), as if ticked.
    void SetChannels(const std::vector<int>& channels);
    // The frames plotted, in time order.
    const std::vector<archive::StoredFrame>& Frames() const { return frames_; }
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
    void PointClicked(const QPointF& point);
    void ExportCsv();
    archive::FrameQuery Query() const;

    const ChannelTable& channels_;
    archive::Archive* archive_ = nullptr;
    std::vector<archive::StoredFrame> frames_;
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
