// The frames of the load on display as a table: one row per kept frame
// (frame number, when it was heard, status, the twelve channel values, the
// pitch, speed and SNR it was heard at, the frame's text), then
// three summary rows with the minimum, mean and maximum of each channel over
// the decoded frames (of a partial frame, the values it holds). Partial rows
// are in italics with "?" where a value is lacking. The model reads the state owner's frame store
// directly (no copy) and follows the owner's signals, so it keeps up with
// every load, pasted text and live decoding alike.
#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <array>
#include <cstdint>

namespace qire {

class TelemetryOwner;

class FramesModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The time and the pitch, speed and SNR are those of frames heard in
    // audio (FramesTable shows their columns for audio loads only).
    enum Column { FrameColumn = 0, TimeColumn, StatusColumn, FirstChannelColumn,
                  PitchColumn = FirstChannelColumn + 12, WpmColumn, SnrColumn, TextColumn, ColumnCount };
    enum Summary { Minimum = 0, Mean = 1, Maximum = 2, SummaryCount };
    // The number to sort by (a double), or the text for text columns.
    static constexpr int SortRole = Qt::UserRole;
    // A frame row's frame number (0 for a summary row).
    static constexpr int FrameNumberRole = Qt::UserRole + 1;

    explicit FramesModel(const TelemetryOwner& owner, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Frame rows come first: the row of frame n is n - 1.
    int FrameRows() const { return frames_; }
    static int RowOfFrame(std::int64_t n) { return static_cast<int>(n - 1); }
    bool IsSummaryRow(int row) const { return row >= frames_; }
    // The channel shown in `column`, or -1.
    static int ChannelOf(int column);
    // Whether `column` says where a frame was heard (audio loads only).
    static bool IsHeardColumn(int column);

private:
    // The owner has a new load on display (or the same one grown or edited).
    void FollowLoad();
    void UpdateSummary();
    QVariant FrameData(int row, int column, int role) const;
    QVariant SummaryData(int summary, int column, int role) const;
    QVariant HeardData(std::int64_t n, int column, int role) const;

    const TelemetryOwner& owner_;
    int frames_ = 0;  // frame rows shown: the kept frames of the load
    // Minimum, mean and maximum of each channel over its known values;
    // decoded_ frames with values count (whole or partial), known_ the
    // values of each channel.
    std::array<std::array<double, 12>, SummaryCount> summary_{};
    int decoded_ = 0;
    std::array<int, 12> known_{};
};

// Sorts the frame rows by any column (numbers as numbers, frames without a
// value last) and keeps the summary rows below them, in their order.
class FramesSortModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit FramesSortModel(QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

}  // namespace qire
