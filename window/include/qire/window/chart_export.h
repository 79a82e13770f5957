// The chart as a picture: saved as PNG or SVG (by the name's ending) at the
// chart's own size or one the user chooses, or copied to the clipboard.
// The chart is laid out again at the size asked for, so texts keep their
// size and lines stay sharp; files are written whole or not at all.
#pragma once

#include "qire/files/file_result.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace qire {

class ChannelPlot;
class TelemetryOwner;

class ChartExport : public QObject {
    Q_OBJECT

public:
    // Asks for a file name (empty: cancelled) and a size (none: cancelled).
    using FileChooser = std::function<QString(QWidget* parent, const QString& suggested)>;
    using SizeChooser = std::function<std::optional<QSize>(QWidget* parent, QSize chartSize)>;

    // The largest picture side, in pixels.
    static constexpr int MaxSide = 10000;

    ChartExport(QWidget* window, TelemetryOwner& owner, ChannelPlot& plot);

    // The chart as it is shown now, at its size on screen.
    QSize ChartSize() const;
    // The chart drawn at `size`.
    QImage Picture(QSize size) const;
    // The chart as an SVG document of `size`.
    QByteArray Svg(QSize size) const;

    // Writes the chart at `size` to `path`: SVG when the name ends in
    // ".svg", else PNG. Says what became of it in the status line, why it
    // failed in a message box.
    FileResult Save(const QString& path, QSize size);

    // The menu's handlers.
    void SaveFromMenu();
    void CopyToClipboard();

    void SetChoosers(FileChooser file, SizeChooser size)
    {
        fileChooser_ = std::move(file);
        sizeChooser_ = std::move(size);
    }

private:
    // Lays the chart out at `size`, lets `draw` paint it, puts it back.
    void DrawAt(QSize size, const std::function<void(QPainter&)>& draw) const;

    QWidget* window_;
    TelemetryOwner& owner_;
    ChannelPlot& plot_;
    FileChooser fileChooser_;
    SizeChooser sizeChooser_;
};

}  // namespace qire
