/*
 * Draws archived telemetry over time in a window of its own, with filters for time, source and
 * status, and exports the shown range as CSV. Reload fetches the frames the filters take, Plot
 * builds axes and complete point lists from them, and Thin passes the chart only as many points as
 * its width can show. A zoom changes just the time axis and leads back to Thin, while a changed
 * filter starts again at Reload. Zooming to all and finding a clicked frame rely on the frames
 * being in ascending order of time.
 */
#include "qire/window/history_view.h"

#include "qire/telemetry/beacon_line.h"
#include "qire/output/csv_writer.h"
#include "qire/window/pixel_thinning.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QScatterSeries>
#include <QTimeZone>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <utility>

namespace qire {
namespace {

constexpr qint64 kDayMs = 24 * 3600 * 1000;

// The date-time axis shows its values in local time: each time is moved by
// the local offset, so that the axis reads UTC.
qint64 LocalOffsetMs(UtcMs ms)
{
    return qint64(QTimeZone::systemTimeZone().offsetFromUtc(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC))) * 1000;
}

qreal AxisX(UtcMs ms)
{
    return static_cast<qreal>(ms + LocalOffsetMs(ms));
}

UtcMs FromAxisX(qreal x)
{
    const auto shifted = static_cast<UtcMs>(x);
    return shifted - LocalOffsetMs(shifted);
}

// AxisX for many times: every zone changes its offset on a quarter of an
// hour, so the offset is looked up once a quarter, not once a frame.
class AxisTimes {
public:
    qreal operator()(UtcMs ms)
    {
        constexpr UtcMs kQuarterMs = 15 * 60 * 1000;
        // Rounds down for times before 1970 as well, where integer division rounds towards zero:
        // -1 ms divides to 0, and its negative remainder moves it to quarter -1, which begins at
        // -900000 ms.
        const UtcMs quarter = ms / kQuarterMs - (ms % kQuarterMs < 0 ? 1 : 0);
        if (quarter != quarter_) {
            quarter_ = quarter;
            offset_ = qint64(zone_.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(quarter * kQuarterMs, Qt::UTC))) * 1000;
        }
        return static_cast<qreal>(ms + offset_);
    }

private:
    QTimeZone zone_ = QTimeZone::systemTimeZone();
    // No time can fall into this quarter, so the first call looks the offset up.
    UtcMs quarter_ = std::numeric_limits<UtcMs>::min();
    qint64 offset_ = 0;
};

}  // namespace

HistoryView::HistoryView(const ChannelTable& channels, QWidget* parent) : QWidget(parent, Qt::Window), channels_(channels)
{
    setObjectName(QStringLiteral("HistoryView"));
    setWindowTitle(tr("History"));

    channelList_ = new QListWidget(this);
    channelList_->setObjectName(QStringLiteral("HistoryChannels"));
    // The number is the channel's index in the channel table and is kept with the item, because
    // the list's rows do not match it: with 5 left out, channel 6 stands in row 4. A frame's
    // Fields start at channel 1, so they are read at c - 1.
    for (int c = 1; c <= 10; ++c) {
        if (c == 5)
            continue;  // a status byte: no line to draw
        auto* item = new QListWidgetItem(QString::fromStdString(ChannelCaption(channels_[static_cast<std::size_t>(c)])),
                                         channelList_);
        item->setData(Qt::UserRole, c);
        item->setCheckState(c == 3 ? Qt::Checked : Qt::Unchecked);  // the battery voltage first
    }
    channelList_->setMaximumWidth(220);
    // Connected after the items are made: setting their check marks signals a change, and Plot
    // would then run before there is a chart.
    connect(channelList_, &QListWidget::itemChanged, this, &HistoryView::Plot);

    source_ = new QComboBox(this);
    source_->setObjectName(QStringLiteral("HistorySource"));
    status_ = new QComboBox(this);
    status_->setObjectName(QStringLiteral("HistoryStatus"));
    // The data of -1 means no filter by state; Query takes only values from 0 up.
    status_->addItem(tr("Every status"), -1);
    status_->addItem(QStringLiteral("ok"), static_cast<int>(FrameState::Decoded));
    status_->addItem(QStringLiteral("partial"), static_cast<int>(FrameState::Partial));
    status_->addItem(QStringLiteral("incomplete"), static_cast<int>(FrameState::Incomplete));
    status_->addItem(QStringLiteral("garbled"), static_cast<int>(FrameState::Garbled));
    from_ = new QDateTimeEdit(this);
    to_ = new QDateTimeEdit(this);
    for (QDateTimeEdit* edit : {from_, to_}) {
        edit->setTimeSpec(Qt::UTC);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'"));
        edit->setCalendarPopup(true);
    }
    // Both ends open at first: the whole archive.
    from_->setDateTime(from_->minimumDateTime());
    to_->setDateTime(to_->maximumDateTime());
    from_->setObjectName(QStringLiteral("HistoryFrom"));
    to_->setObjectName(QStringLiteral("HistoryTo"));
    auto* apply = new QPushButton(tr("&Apply"), this);
    auto* whole = new QPushButton(tr("&Whole"), this);
    auto* lastDay = new QPushButton(tr("Last &day"), this);
    auto* exportCsv = new QPushButton(tr("Export &CSV..."), this);
    exportCsv->setObjectName(QStringLiteral("HistoryExportCsv"));
    count_ = new QLabel(this);
    connect(apply, &QPushButton::clicked, this, &HistoryView::Reload);
    connect(whole, &QPushButton::clicked, this, [this] {
        from_->setDateTime(from_->minimumDateTime());
        to_->setDateTime(to_->maximumDateTime());
        Reload();
    });
    connect(lastDay, &QPushButton::clicked, this, [this] {
        if (!frames_.empty()) {
            const UtcMs last = frames_.back().Utc;
            // One day back from the newest frame, not from now, with a minute added so that this
            // frame does not sit on the chart's edge.
            ZoomTo(last - kDayMs, last + 60000);
        }
    });
    connect(exportCsv, &QPushButton::clicked, this, &HistoryView::ExportCsv);
    // Connected only now: the first item added to a combo box makes it current and signals that,
    // which would run Reload before the label and chart exist.
    connect(source_, &QComboBox::currentIndexChanged, this, &HistoryView::Reload);
    connect(status_, &QComboBox::currentIndexChanged, this, &HistoryView::Reload);

    chart_ = new QChart();
    chart_->legend()->setAlignment(Qt::AlignBottom);
    view_ = new QChartView(chart_, this);
    view_->setObjectName(QStringLiteral("HistoryChart"));
    // A rectangle zooms in on time only; a right-click zooms out.
    view_->setRubberBand(QChartView::HorizontalRubberBand);
    view_->setRenderHint(QPainter::Antialiasing, false);
    thin_.setSingleShot(true);
    // A single shot of zero length gathers several range or size changes from one turn of the
    // event loop into one call of Thin.
    thin_.setInterval(0);
    connect(&thin_, &QTimer::timeout, this, &HistoryView::Thin);
    connect(chart_, &QChart::plotAreaChanged, &thin_, qOverload<>(&QTimer::start));

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(tr("From"), this));
    filters->addWidget(from_);
    filters->addWidget(new QLabel(tr("to"), this));
    filters->addWidget(to_);
    filters->addWidget(source_);
    filters->addWidget(status_);
    filters->addWidget(apply);
    filters->addStretch();
    filters->addWidget(whole);
    filters->addWidget(lastDay);
    filters->addWidget(exportCsv);
    auto* body = new QHBoxLayout;
    body->addWidget(channelList_);
    body->addWidget(view_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(body, 1);
    layout->addWidget(count_);
    resize(1000, 600);
}

// Keeps the archive's pointer without owning it. Clicks, filters and exports use it later, so it
// has to stay valid until another call replaces it; null empties the view. With keepSpan the
// visible time range survives the reload, provided there were frames to see.
void HistoryView::Show(archive::Archive* archive, bool keepSpan)
{
    std::optional<std::pair<QDateTime, QDateTime>> span;
    // Taken before Reload, because Plot deletes this axis and zooms the new one to all frames.
    if (keepSpan && timeAxis_ && !frames_.empty())
        span = std::make_pair(timeAxis_->min(), timeAxis_->max());
    archive_ = archive;
    // Clearing and filling the box would otherwise signal each change of the current item and
    // reload from the archive every time.
    const QSignalBlocker block(source_);
    const QString chosen = source_->currentData().toString();
    source_->clear();
    source_->addItem(tr("Every source"), QString());
    if (archive_) {
        for (const std::string& name : archive_->Sources())
            source_->addItem(QString::fromStdString(name), QString::fromStdString(name));
    }
    // findData gives -1 when the earlier source is not in this archive; the box then falls back to
    // item 0, every source.
    source_->setCurrentIndex(std::max(0, source_->findData(chosen)));
    Reload();
    if (span && timeAxis_) {
        timeAxis_->setRange(span->first, span->second);
        Thin();
    }
}

void HistoryView::SetChannels(const std::vector<int>& channels)
{
    // Blocked so that the chart is built once at the end, not once for each changed check mark.
    // Numbers that are not in the list, such as the status byte's 5, have no effect.
    const QSignalBlocker block(channelList_);
    for (int row = 0; row < channelList_->count(); ++row) {
        QListWidgetItem* item = channelList_->item(row);
        const int c = item->data(Qt::UserRole).toInt();
        item->setCheckState(std::find(channels.begin(), channels.end(), c) != channels.end() ? Qt::Checked
                                                                                            : Qt::Unchecked);
    }
    Plot();
}

archive::FrameQuery HistoryView::Query() const
{
    archive::FrameQuery query;
    // Frames without a time have no place on the axis.
    query.OnlyTimed = true;
    if (from_->dateTime() > from_->minimumDateTime())
        query.From = from_->dateTime().toMSecsSinceEpoch();
    if (to_->dateTime() < to_->maximumDateTime())
        query.To = to_->dateTime().toMSecsSinceEpoch();
    if (const QString source = source_->currentData().toString(); !source.isEmpty())
        query.Source = source.toStdString();
    if (const int state = status_->currentData().toInt(); state >= 0)
        query.State = static_cast<FrameState>(state);
    return query;
}

void HistoryView::Reload()
{
    frames_.clear();
    if (archive_) {
        archive_->Commit();
        frames_ = archive_->FieldsOverTime(Query());
    }
    count_->setText(tr("%n frame(s) with a time", nullptr, static_cast<int>(frames_.size())));
    Plot();  // and shows them all
}

void HistoryView::Plot()
{
    chart_->removeAllSeries();
    // Removing the series has deleted them, and these entries still point to them.
    lines_.clear();
    // removeAxis hands the axis back to the caller, so it has to be deleted here or each replot
    // would leave some behind.
    for (QAbstractAxis* axis : chart_->axes())
        chart_->removeAxis(axis), delete axis;
    timeAxis_ = new QDateTimeAxis(chart_);
    timeAxis_->setFormat(QStringLiteral("MM-dd HH:mm"));
    timeAxis_->setTitleText(tr("UTC (month-day hour:minute)"));
    timeAxis_->setTickCount(7);
    chart_->addAxis(timeAxis_, Qt::AlignBottom);
    // A zoom by the mouse or the keys: thinned again for the new range.
    connect(timeAxis_, &QDateTimeAxis::rangeChanged, &thin_, qOverload<>(&QTimer::start));

    AxisTimes axisTimes;
    std::vector<qreal> xs;
    xs.reserve(frames_.size());
    // Worked out once and shared by all channels: xs[k] belongs to frames_[k].
    for (const archive::TimedFields& f : frames_)
        xs.push_back(axisTimes(f.Utc));

    // Channels of one unit share an axis: the first unit's on the left,
    // any other on the right. Its range is the whole data's, so that a zoom
    // in time keeps the values where they were.
    struct UnitAxis {
        QValueAxis* Axis = nullptr;
        double Low = std::numeric_limits<double>::infinity();
        double High = -std::numeric_limits<double>::infinity();
    };
    std::map<std::string, UnitAxis> unitAxes;
    for (int row = 0; row < channelList_->count(); ++row) {
        QListWidgetItem* item = channelList_->item(row);
        if (item->checkState() != Qt::Checked)
            continue;
        const int c = item->data(Qt::UserRole).toInt();
        const ChannelInfo& info = channels_[static_cast<std::size_t>(c)];
        Line& line = lines_.emplace_back();
        line.Series = new QScatterSeries(chart_);
        line.Series->setName(item->text());
        line.Series->setMarkerSize(5);
        line.Series->setBorderColor(Qt::transparent);
        // Makes an empty entry for a unit met for the first time. With V, mA and V checked in that
        // order, V gets the left axis while the map holds one unit, mA the right one when it holds
        // two, and the third channel joins the existing V axis.
        UnitAxis& unit = unitAxes[info.Unit];
        line.Points.reserve(frames_.size());
        for (std::size_t k = 0; k < frames_.size(); ++k) {
            // A partial frame gives the values it has; a field it lost is no point.
            if (!frames_[k].Known(static_cast<std::size_t>(c - 1)))
                continue;
            const double value = CalibratedValue(c, frames_[k].Fields[static_cast<std::size_t>(c - 1)]);
            line.Points.emplace_back(xs[k], value);
            unit.Low = std::min(unit.Low, value);
            unit.High = std::max(unit.High, value);
        }
        // A series has to be in the chart before an axis can be attached to it. It is still empty
        // here; its points wait in line.Points until Thin passes them on.
        chart_->addSeries(line.Series);
        line.Series->attachAxis(timeAxis_);
        if (!unit.Axis) {
            unit.Axis = new QValueAxis(chart_);
            unit.Axis->setTitleText(QString::fromStdString(info.Unit));
            chart_->addAxis(unit.Axis, unitAxes.size() == 1 ? Qt::AlignLeft : Qt::AlignRight);
        }
        line.Series->attachAxis(unit.Axis);
        connect(line.Series, &QScatterSeries::clicked, this, &HistoryView::PointClicked);
    }
    for (auto& [name, unit] : unitAxes) {
        if (unit.Low > unit.High)
            continue;  // no frame with values
        // Equal values would give an axis of no height. A constant 8 is padded by 1 to 7 and 9, a
        // constant 100 by 5 to 95 and 105. applyNiceNumbers then widens the range to round tick
        // values.
        const double pad = unit.Low == unit.High ? std::max(1.0, std::abs(unit.Low) * 0.05) : 0.0;
        unit.Axis->setRange(unit.Low - pad, unit.High + pad);
        unit.Axis->applyNiceNumbers();
    }
    // Also fills the series, since it ends in Thin. Without frames it returns early and the chart
    // stays empty.
    ZoomToAll();
}

void HistoryView::Thin()
{
    // A direct call makes a waiting one needless.
    thin_.stop();
    if (!timeAxis_)
        return;
    const auto from = static_cast<double>(timeAxis_->min().toMSecsSinceEpoch());
    const auto to = static_cast<double>(timeAxis_->max().toMSecsSinceEpoch());
    // Before the chart is laid out its plot area is empty: the view's width
    // then, and again once the area is known.
    const qreal width = chart_->plotArea().width() >= 1 ? chart_->plotArea().width() : view_->width();
    // At least one column, with a part of a pixel rounded up: a width of 640.2 gives 641.
    const int columns = std::max(1, static_cast<int>(std::ceil(width)));
    // Starts from the complete point list each time, not from what the series holds, so that
    // zooming in brings back points left out before.
    for (Line& line : lines_)
        line.Series->replace(ThinPerColumn(line.Points, from, to, columns));
}

void HistoryView::ZoomTo(UtcMs from, UtcMs to)
{
    if (!timeAxis_)
        return;
    // Takes UTC times and converts them to the axis' scale, the one the points are stored in.
    timeAxis_->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(AxisX(from))),
                        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(AxisX(to))));
    // The new range has just started the timer; thinning at once cancels it and spares the chart a
    // moment with points chosen for the old range.
    Thin();
}

void HistoryView::ZoomToAll()
{
    if (frames_.empty() || !timeAxis_)
        return;
    const UtcMs first = frames_.front().Utc;
    const UtcMs last = frames_.back().Utc;
    // A fiftieth of the span on each side, but no less than a minute: 100 minutes of frames get 2
    // minutes each. A single frame has a span of 0 and still gets a range of two minutes.
    const UtcMs margin = std::max<UtcMs>((last - first) / 50, 60000);
    ZoomTo(first - margin, last + margin);
}

void HistoryView::PointClicked(const QPointF& point)
{
    // The frame heard nearest the point's time.
    const UtcMs at = FromAxisX(point.x());
    // Finds the first frame not earlier than the point, then compares it with the one before. For
    // a point at 100 between frames at 90 and 120, the distances are 10 and 20, so the frame at 90
    // is taken; at equal distance it is the later one. Past the last frame, that last one is used.
    const auto later = std::lower_bound(frames_.begin(), frames_.end(), at,
                                        [](const archive::TimedFields& f, UtcMs t) { return f.Utc < t; });
    auto nearest = later;
    if (later == frames_.end() || (later != frames_.begin() && at - (later - 1)->Utc < later->Utc - at))
        nearest = later - 1;
    if (nearest == frames_.end() || !archive_)
        return;
    // Plotted frames carry only their id, time and fields for this purpose, so the full frame is
    // fetched now; if the archive gives none, no signal goes out.
    if (const std::optional<archive::StoredFrame> frame = archive_->FrameById(nearest->Id))
        emit FrameChosen(*frame);
}

std::string HistoryView::RangeCsv() const
{
    // The frames the filters take within the time axis' ends (both shown).
    archive::FrameQuery query = Query();
    if (timeAxis_) {
        const UtcMs from = FromAxisX(static_cast<qreal>(timeAxis_->min().toMSecsSinceEpoch()));
        const UtcMs to = FromAxisX(static_cast<qreal>(timeAxis_->max().toMSecsSinceEpoch())) + 1;
        // Narrows the filters' range to the visible one: a filter from 10:00 with the axis
        // starting at 10:30 gives 10:30. An open filter end takes the axis' end.
        query.From = std::max(query.From.value_or(from), from);
        query.To = std::min(query.To.value_or(to), to);
    }
    CsvWriter writer(channels_);
    std::string out;
    writer.Begin(out);
    // Comes after Begin, so that the result holds what the writer starts with even when there is
    // no archive.
    if (!archive_)
        return out;
    std::map<std::string, std::int64_t> numbers;  // frame numbers count from 1 in each source
    for (const archive::StoredFrame& stored : archive_->Frames(query)) {
        const FrameRecord record = archive::ToRecord(stored.Frame);
        // A source not yet in the map starts at 0, so its first frame gets 1; sources A, A, B give
        // 1, 2, 1. The count covers the exported frames, so the same frame can have another number
        // in another range.
        writer.Write(out, FrameRow{stored.Frame.Source, ++numbers[stored.Frame.Source], record, nullptr,
                                   stored.Frame.Utc});
    }
    return out;
}

void HistoryView::ExportCsv()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Export CSV"), QStringLiteral("history.csv"),
                                                      tr("CSV files (*.csv)"));
    // Empty when the user cancels the dialog.
    if (path.isEmpty())
        return;
    // Writes to a temporary file and replaces the chosen one in commit(), so an export that fails
    // leaves an existing file as it was.
    QSaveFile file(path);
    // Asks the archive again for full frames, so the thinning of the chart takes nothing out of
    // the export.
    const std::string csv = RangeCsv();
    if (!file.open(QIODevice::WriteOnly) || file.write(csv.data(), static_cast<qint64>(csv.size())) < 0 ||
        !file.commit())
        QMessageBox::warning(this, windowTitle(),
                             tr("Cannot write file %1:\n%2.").arg(QDir::toNativeSeparators(path), file.errorString()));
}

}  // namespace qire
