// The waterfall: time runs left to right, one column a tenth of a second,
// 200 Hz at the bottom to 2500 Hz at the top. The picture is a QImage that
// scrolls left as audio arrives; the columns are kept (up to an hour), so
// the user can scroll back over the whole recording and see what was
// decoded where. The tone the decoder follows is marked in every column.
// A click asks for the tone under the mouse to be pinned.
#pragma once

#include "qire/listen/band_power.h"

#include <QAbstractScrollArea>
#include <QImage>

#include <deque>
#include <optional>
#include <vector>

namespace qire {

class WaterfallView : public QAbstractScrollArea {
    Q_OBJECT

public:
    // An hour of columns; older ones make room for new.
    static constexpr std::size_t MaxColumns = 36000;

    explicit WaterfallView(QWidget* parent = nullptr);

    void Clear();
    void Add(const std::vector<listen::SpectrumColumn>& columns);
    // The pinned tone, drawn across the strip (nullopt: none).
    void SetPinned(std::optional<double> hz);

    std::size_t ColumnCount() const { return columns_.size(); }
    const listen::SpectrumColumn& Column(std::size_t i) const { return columns_[i]; }
    // The picture on display (the visible columns), for tests and pictures.
    const QImage& Image() const { return image_; }
    // The tone at a height of the viewport.
    static double HzAt(int y, int height);
    static int YOf(double hz, int height);

signals:
    // The user clicked the tone at `hz`.
    void PitchClicked(double hz);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void UpdateRange();
    void Render();  // the whole image from the columns
    void DrawColumn(int x, const listen::SpectrumColumn& column);

    std::deque<listen::SpectrumColumn> columns_;
    QImage image_;
    std::size_t first_ = 0;  // the column at the image's left edge
    std::optional<double> pinned_;
    std::vector<QRgb> colours_;
};

}  // namespace qire
