/*
 * Presents the loaded frames as a table, one row a frame, followed by summary rows with the
 * minimum, mean and maximum of each measured channel. Cells are read from the owner's store when a
 * view asks for them; only the row count and the summary figures are held here, and FollowLoad
 * renews both when a load changes. data() sends each cell to the frame, heard or summary branch.
 * FramesSortModel sorts by the raw values given under SortRole and keeps the summary rows at the
 * bottom in either direction.
 */
#include "qire/window/frames_model.h"

#include "qire/telemetry/utc_time.h"
#include "qire/telemetry/value_text.h"
#include "qire/window/telemetry_owner.h"

#include <QBrush>
#include <QFont>
#include <QLocale>
#include <QPalette>
#include <QString>

#include <algorithm>
#include <limits>

namespace qire {
namespace {

// Channels holding a status byte: shown in binary, no summary.
bool IsStatusChannel(int channel)
{
    return channel == 5 || channel == 11;
}

QString SummaryName(int summary)
{
    switch (summary) {
    case FramesModel::Minimum:
        return FramesModel::tr("Minimum");
    case FramesModel::Mean:
        return FramesModel::tr("Mean");
    default:
        return FramesModel::tr("Maximum");
    }
}

QString LocaleValueText(double value)
{
    return QString::fromStdString(ValueText(value, QLocale().decimalPoint().toStdString()));
}

// "2026-12-01T10:22:33.512Z" as "2026-12-01 10:22:33 UTC".
QString UtcCellText(UtcMs time)
{
    // Cut by position: ten characters of date, then eight of time from index 11, which skips the
    // "T" and drops the milliseconds.
    const std::string utc = UtcText(time);
    return QString::fromStdString(utc.substr(0, 10) + ' ' + utc.substr(11, 8)) + FramesModel::tr(" UTC");
}

}  // namespace

FramesModel::FramesModel(const TelemetryOwner& owner, QObject* parent) : QAbstractTableModel(parent), owner_(owner)
{
    connect(&owner_, &TelemetryOwner::LoadChanged, this, &FramesModel::FollowLoad);
    connect(&owner_, &TelemetryOwner::ChannelsReset, this,
            [this] { emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1); });
    // Where frames were heard may come after their text (the last frame).
    connect(&owner_, &TelemetryOwner::OriginsChanged, this, [this] {
        // Without frames the last index would have row -1, which is no valid index. The summary
        // rows are left out because their figures do not depend on where a frame was heard.
        if (frames_ > 0)
            emit dataChanged(index(0, 0), index(frames_ - 1, ColumnCount - 1));
    });
    // The owner may hold a load already when the model is made; no signal would come for that one.
    FollowLoad();
}

int FramesModel::ChannelOf(int column)
{
    // Channels fill the columns from FirstChannelColumn up to the one before PitchColumn, so the
    // first of them gives channel 0. Callers have to test for -1 before they use the result as an
    // array index.
    return column >= FirstChannelColumn && column < PitchColumn ? column - FirstChannelColumn : -1;
}

bool FramesModel::IsHeardColumn(int column)
{
    return column == TimeColumn || column == PitchColumn || column == WpmColumn || column == SnrColumn;
}

void FramesModel::FollowLoad()
{
    // The store already holds the new load; rows are counted here only, so
    // that the views never ask for a row the model has not announced.
    const int kept = static_cast<int>(owner_.Loaded() ? owner_.State().KeptFrameCount() : 0);
    // Frame rows come before the summary rows, so they grow and shrink at the end of the frames.
    // Going from 5 to 8 frames inserts rows 5 to 7; going from 5 to 3 removes rows 3 and 4.
    // frames_ changes between the begin and end calls, as Qt requires, because rowCount() depends
    // on it.
    if (kept > frames_) {
        beginInsertRows({}, frames_, kept - 1);
        frames_ = kept;
        endInsertRows();
    } else if (kept < frames_) {
        beginRemoveRows({}, kept, frames_ - 1);
        frames_ = kept;
        endRemoveRows();
    }
    // Needs the new frames_, since it walks the store up to that number. Views may read old
    // figures while the rows change; the signal below makes them read again.
    UpdateSummary();
    // Rows that stayed may hold other frames now (a new log, an edited
    // line): all of them are read again, the summary rows too.
    emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

// Works out all summary figures anew in one pass over the frames. With the values 3, unknown and 5
// in a channel, known_ is 2, the minimum 3, the maximum 5 and the mean 8 / 2 = 4.
void FramesModel::UpdateSummary()
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    std::array<double, 12> lowest;
    std::array<double, 12> highest;
    std::array<double, 12> sum{};
    // Started at the infinities, so that the first known value replaces both. A channel without
    // known values keeps them, and SummaryData leaves its cells blank because known_ is 0.
    lowest.fill(kInf);
    highest.fill(-kInf);
    decoded_ = 0;
    known_.fill(0);
    const FrameStore& store = owner_.State().FrameStore;
    // The store counts frames from 1, the table's rows from 0.
    for (int n = 1; n <= frames_; ++n) {
        const FrameRecord& record = store(n);
        if (!record.HasValues())
            continue;
        ++decoded_;
        // A partial frame counts with the values it holds only.
        for (std::size_t c = 0; c < 12; ++c) {
            if (!record.Known(c))
                continue;
            ++known_[c];
            lowest[c] = std::min(lowest[c], record.Value[c]);
            highest[c] = std::max(highest[c], record.Value[c]);
            sum[c] += record.Value[c];
        }
    }
    for (std::size_t c = 0; c < 12; ++c) {
        summary_[Minimum][c] = lowest[c];
        summary_[Maximum][c] = highest[c];
        summary_[Mean][c] = known_[c] > 0 ? sum[c] / known_[c] : 0;
    }
}

int FramesModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children: Qt asks with a valid parent too, and anything but 0 would
    // make it look like a tree.
    return parent.isValid() ? 0 : frames_ + SummaryCount;
}

int FramesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FramesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    // Answered before frame and summary rows part, so that a summary figure lines up with the
    // values above it.
    if (role == Qt::TextAlignmentRole) {
        const bool number = ChannelOf(index.column()) >= 0 || index.column() == FrameColumn ||
                            (IsHeardColumn(index.column()) && index.column() != TimeColumn);
        return QVariant::fromValue(Qt::Alignment(number ? Qt::AlignRight | Qt::AlignVCenter
                                                        : Qt::AlignLeft | Qt::AlignVCenter));
    }
    // With 5 frames, row 6 is summary index 1.
    if (IsSummaryRow(index.row()))
        return SummaryData(index.row() - frames_, index.column(), role);
    return FrameData(index.row(), index.column(), role);
}

QVariant FramesModel::FrameData(int row, int column, int role) const
{
    const std::int64_t n = row + 1;
    const FrameRecord& record = owner_.State().FrameStore(n);
    const int channel = ChannelOf(column);
    // The three roles left out concern the whole row and are answered below. Everything else about
    // a heard column ends here, which also keeps its channel of -1 away from the array accesses
    // further down.
    if (IsHeardColumn(column) && role != FrameNumberRole && role != Qt::ForegroundRole && role != Qt::FontRole)
        return HeardData(n, column, role);
    switch (role) {
    case FrameNumberRole:
        return QVariant::fromValue<qlonglong>(n);
    case Qt::ForegroundRole:
        // A frame not decoded is greyed: it has a status and a text only.
        if (!record.HasValues())
            return QBrush(QPalette().color(QPalette::Disabled, QPalette::Text));
        return {};
    case Qt::FontRole:
        // A partial frame's row is in italics: some of its values are "?".
        if (record.State == FrameState::Partial) {
            QFont italic;
            italic.setItalic(true);
            return italic;
        }
        return {};
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (column == FrameColumn)
            return QString::number(n);
        if (column == StatusColumn) {
            if (role == Qt::ToolTipRole && record.State == FrameState::Partial)
                return tr("partial: %1 of 11 fields").arg(record.KnownFieldCount());
            return QString::fromUtf8(FrameStateWord(record.State));
        }
        if (column == TextColumn)
            return QString::fromStdString(record.Text);
        // The order of these tests matters: a frame without values stays blank in its channel
        // cells, and only a frame that has some shows the unknown mark. The frame, status and text
        // columns have returned by now; for them channel is -1, and the cast would turn it into a
        // huge index.
        if (!record.HasValues())
            return {};
        if (!record.Known(static_cast<std::size_t>(channel)))
            return QString::fromUtf8(UnknownText.data(), static_cast<qsizetype>(UnknownText.size()));
        if (IsStatusChannel(channel))
            return QString::fromStdString(ByteToBinary(StatusByte(record.Value[static_cast<std::size_t>(channel)])));
        return LocaleValueText(record.Value[static_cast<std::size_t>(channel)]);
    // Raw keys, free of the locale's number format. Numbers are all given as double, the frame
    // number too, because lessThan compares by value only for that type and as text otherwise. An
    // unknown value gives an invalid variant, which lessThan sorts behind the known ones.
    case SortRole:
        if (column == FrameColumn)
            return static_cast<double>(n);
        if (column == StatusColumn)
            return QString::fromUtf8(FrameStateWord(record.State));
        if (column == TextColumn)
            return QString::fromStdString(record.Text);
        if (!record.Known(static_cast<std::size_t>(channel)))
            return {};
        return record.Value[static_cast<std::size_t>(channel)];
    default:
        return {};
    }
}

QVariant FramesModel::HeardData(std::int64_t n, int column, int role) const
{
    // Null for a frame that has no recorded origin, as with a text log; then only the time column
    // can have something to show.
    const FrameOrigin* origin = owner_.Origin(n);
    if (origin == nullptr) {
        // A log line that began with its time: that time, as the CSV has it.
        const std::optional<UtcMs> logged = column == TimeColumn ? owner_.LineUtc(n) : std::nullopt;
        if (!logged)
            return {};
        if (role == SortRole)
            return static_cast<double>(*logged);
        if (role == Qt::ToolTipRole)
            return tr("Logged at %1 UTC").arg(QString::fromStdString(UtcText(*logged)));
        return role == Qt::DisplayRole ? UtcCellText(*logged) : QVariant();
    }
    const HeardAt& heard = origin->Heard;
    const QLocale locale;
    if (column == TimeColumn) {
        // UTC where the recording's start is known (as the CSV has it),
        // else the seconds into the recording.
        if (role == SortRole)
            return heard.EndSeconds;
        const QString seconds = tr("%1 s to %2 s into the recording")
                                    .arg(locale.toString(heard.StartSeconds, 'f', 1),
                                         locale.toString(heard.EndSeconds, 'f', 1));
        if (role == Qt::ToolTipRole)
            return origin->Utc ? tr("Heard at %1 UTC, %2").arg(QString::fromStdString(UtcText(*origin->Utc)), seconds)
                               : tr("Heard %1").arg(seconds);
        if (role != Qt::DisplayRole)
            return {};
        if (origin->Utc)
            return UtcCellText(*origin->Utc);
        return tr("%1 s").arg(locale.toString(heard.StartSeconds, 'f', 1));
    }
    // The time column has returned above, so what is neither pitch nor WPM is the SNR. Pitch is
    // shown without decimals, the other two with one.
    const double value = column == PitchColumn ? heard.PitchHz : column == WpmColumn ? heard.Wpm : heard.SnrDb;
    if (role == SortRole)
        return value;
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return locale.toString(value, 'f', column == PitchColumn ? 0 : 1);
    return {};
}

// Figures come ready from UpdateSummary; the index passed in is that of the summary, not the
// table's row.
QVariant FramesModel::SummaryData(int summary, int column, int role) const
{
    const int channel = ChannelOf(column);
    switch (role) {
    case FrameNumberRole:
        // Frames count from 1, so 0 marks a row that is no frame; the table does not go to a frame
        // when such a row is chosen.
        return QVariant::fromValue<qlonglong>(0);
    case Qt::FontRole: {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    case Qt::DisplayRole:
        if (column == FrameColumn)
            return SummaryName(summary);
        // The test for a negative channel has to stay first, as it guards the index into known_. A
        // count of 0 also hides the infinities left in the minimum and maximum.
        if (channel < 0 || IsStatusChannel(channel) || known_[static_cast<std::size_t>(channel)] == 0)
            return {};
        return LocaleValueText(summary_[static_cast<std::size_t>(summary)][static_cast<std::size_t>(channel)]);
    case Qt::ToolTipRole:
        if (column == FrameColumn)
            return decoded_ == 1 ? tr("%1 over the 1 decoded frame").arg(SummaryName(summary))
                                 : tr("%1 over the %2 decoded frames").arg(SummaryName(summary)).arg(decoded_);
        // Partial frames lack some values: say how many a channel's figure took.
        if (channel >= 0 && !IsStatusChannel(channel) && known_[static_cast<std::size_t>(channel)] != decoded_) {
            // With 10 decoded frames of which 7 hold this channel, the tip reads "Mean over the 7
            // known values".
            const int known = known_[static_cast<std::size_t>(channel)];
            return known == 1 ? tr("%1 over the 1 known value").arg(SummaryName(summary))
                              : tr("%1 over the %2 known values").arg(SummaryName(summary)).arg(known);
        }
        return {};
    default:
        return {};
    }
}

QVariant FramesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headings and the other roles keep Qt's defaults.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == FrameColumn)
        return tr("Frame");
    if (section == StatusColumn)
        return tr("Status");
    if (section == TextColumn)
        return tr("Text");
    if (section == TimeColumn)
        return role == Qt::ToolTipRole ? tr("When the frame was heard: UTC where the recording's start is known, "
                                            "else seconds into the recording; for a log, the time its line "
                                            "begins with")
                                       : tr("Time");
    if (section == PitchColumn)
        return tr("Pitch [Hz]");
    if (section == WpmColumn)
        return tr("WPM");
    if (section == SnrColumn)
        return tr("SNR [dB]");
    const int channel = ChannelOf(section);
    if (channel < 0)
        return {};
    // Read from the channel table at each request, so a changed table needs no more than the
    // headerDataChanged signal sent on ChannelsReset.
    return QString::fromStdString(ChannelCaption(owner_.State().ChannelTable[static_cast<std::size_t>(channel)]));
}

FramesSortModel::FramesSortModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    setSortRole(FramesModel::SortRole);
    // Rows are sorted again when the source model reports changed data or new rows, so a new load
    // keeps the chosen order.
    setDynamicSortFilter(true);
}

bool FramesSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // The proxy asks lessThan(right, left) for a descending sort; the
    // summary rows stay last and in their order either way.
    const auto* frames = static_cast<const FramesModel*>(sourceModel());
    // The cast above is unchecked: the source model has to be a FramesModel.
    const bool leftSummary = frames->IsSummaryRow(left.row());
    const bool rightSummary = frames->IsSummaryRow(right.row());
    const bool descending = sortOrder() == Qt::DescendingOrder;
    if (leftSummary || rightSummary) {
        if (leftSummary && rightSummary)
            return descending ? left.row() > right.row() : left.row() < right.row();
        // Descending with 5 frames, the proxy asks lessThan(5, 2) to learn whether row 2 goes
        // before row 5. Row 5 is a summary row on the left, so the answer is true and it stays
        // below.
        return descending ? leftSummary : rightSummary;
    }
    const QVariant a = left.data(FramesModel::SortRole);
    const QVariant b = right.data(FramesModel::SortRole);
    // Frames without a value go after those with one (ascending); equal
    // keys keep frame order.
    if (a.isValid() != b.isValid())
        return a.isValid() != descending;
    // Two frames without a value count as equal too. Falling back on the row number gives every
    // pair a definite order, turned round for a descending sort because the arguments arrive
    // swapped.
    if (!a.isValid() || a == b)
        return descending ? left.row() > right.row() : left.row() < right.row();
    // Both keys come from the same column, so the type of one tells that of the other.
    if (a.typeId() == QMetaType::Double)
        return a.toDouble() < b.toDouble();
    return a.toString() < b.toString();
}

}  // namespace qire
