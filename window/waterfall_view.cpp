/*
 * Draws a running spectrum as a picture, one pixel column per stored SpectrumColumn, with low
 * frequencies at the bottom. The scroll bar's value doubles as an index: first_ copies it and
 * names the stored column shown at x = 0. Add appends columns, drops the oldest beyond MaxColumns
 * and shifts image_ when it can, while scrolling, resizing and clearing go through Render, which
 * redraws the whole image. paintEvent then copies image_ to the viewport and lays the pinned line
 * over it.
 */
#include "qire/window/waterfall_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstring>

namespace qire {
namespace {

using listen::SpectrumColumn;

// Dark blue for the noise floor, through cyan and yellow, to white.
std::vector<QRgb> Palette()
{
    std::vector<QRgb> colours(256);
    const QColor stops[] = {QColor(0, 0, 40), QColor(0, 60, 160), QColor(0, 200, 220), QColor(240, 230, 40),
                            QColor(255, 255, 255)};
    for (int i = 0; i < 256; ++i) {
        const double at = i / 255.0 * 4.0;
        // The cap matters at i = 255, where at is 4.0: k stays 3 and f becomes 1, giving pure
        // white instead of reading past the last stop. For i = 100, at is about 1.57, so the
        // colour lies 57% of the way from stop 1 to stop 2.
        const int k = std::min(3, int(at));
        const double f = at - k;
        const QColor& a = stops[k];
        const QColor& b = stops[k + 1];
        colours[std::size_t(i)] = qRgb(int(a.red() + f * (b.red() - a.red())), int(a.green() + f * (b.green() - a.green())),
                                       int(a.blue() + f * (b.blue() - a.blue())));
    }
    return colours;
}

constexpr QRgb ToneMark = qRgb(255, 40, 40);

}  // namespace

WaterfallView::WaterfallView(QWidget* parent) : QAbstractScrollArea(parent), colours_(Palette())
{
    setObjectName(QStringLiteral("Waterfall"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::Box);
    viewport()->setCursor(Qt::CrossCursor);
    viewport()->setToolTip(tr("Click a tone to decode that one only"));
    horizontalScrollBar()->setSingleStep(10);
}

double WaterfallView::HzAt(int y, int height)
{
    // The top row gives HighHz and the bottom row LowHz; max keeps a one-pixel height from
    // dividing by zero.
    const double fromBottom = double(height - 1 - y) / std::max(1, height - 1);
    return SpectrumColumn::LowHz + fromBottom * (SpectrumColumn::HighHz - SpectrumColumn::LowHz);
}

// Inverse of HzAt, rounded to the nearest row. The result is not clamped, so a frequency outside
// the band gives a row outside the picture.
int WaterfallView::YOf(double hz, int height)
{
    const double fromBottom = (hz - SpectrumColumn::LowHz) / (SpectrumColumn::HighHz - SpectrumColumn::LowHz);
    return height - 1 - int(fromBottom * (height - 1) + 0.5);
}

void WaterfallView::Clear()
{
    columns_.clear();
    first_ = 0;
    UpdateRange();
    Render();
}

void WaterfallView::SetPinned(std::optional<double> hz)
{
    pinned_ = hz;
    viewport()->update();
}

void WaterfallView::UpdateRange()
{
    const int visible = viewport()->width();
    QScrollBar* bar = horizontalScrollBar();
    bar->setPageStep(visible);
    // With 1000 columns and 600 visible pixels the maximum is 400, which puts the newest column at
    // the right edge.
    bar->setRange(0, std::max(0, int(columns_.size()) - visible));
}

void WaterfallView::Add(const std::vector<SpectrumColumn>& columns)
{
    if (columns.empty())
        return;
    QScrollBar* bar = horizontalScrollBar();
    // Must be read before UpdateRange, since a raised maximum would make a view at the end look
    // scrolled back.
    const bool following = bar->value() >= bar->maximum();
    columns_.insert(columns_.end(), columns.begin(), columns.end());
    std::size_t dropped = 0;
    if (columns_.size() > MaxColumns) {
        dropped = columns_.size() - MaxColumns;
        columns_.erase(columns_.begin(), columns_.begin() + std::ptrdiff_t(dropped));
    }
    // Without this, moving the bar would reach scrollContentsBy and redraw everything before the
    // shift below.
    const QSignalBlocker quiet(bar);
    UpdateRange();
    if (!following) {
        // The user looks back: the same columns stay in view.
        bar->setValue(std::max(0, bar->value() - int(dropped)));
        first_ = std::size_t(bar->value());
        Render();
        return;
    }
    bar->setValue(bar->maximum());
    const std::size_t first = std::size_t(bar->value());
    // Counted in indices from before the drop: if first stays 400 but 20 columns were dropped, the
    // picture still moves by 20. A backward move wraps this unsigned value, so the next test
    // checks for it separately.
    const std::size_t shift = first + dropped - first_;
    const int width = image_.width();
    if (first + dropped < first_ || shift >= std::size_t(width) || image_.isNull()) {
        first_ = first;
        Render();
        return;
    }
    // The picture scrolls left by the new columns; only they are drawn.
    first_ = first;
    if (shift > 0) {
        for (int y = 0; y < image_.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
            // Source and destination overlap, which memcpy does not allow.
            std::memmove(line, line + shift, (std::size_t(width) - shift) * sizeof(QRgb));
        }
    }
    // The new columns, wherever they land (at the right edge once the
    // strip is full, after the last column before that).
    const std::size_t firstNew = columns_.size() - std::min(columns_.size(), columns.size());
    // With 100 columns on a 600-pixel strip, 20 more are drawn from x = 100. On a full strip
    // shifted by 20, drawing starts at 580.
    const int drawFrom = std::clamp(int(std::min<std::size_t>(firstNew - std::min(firstNew, first_), std::size_t(width) - shift)), 0, width);
    for (int x = drawFrom; x < width; ++x) {
        const std::size_t i = first_ + std::size_t(x);
        if (i < columns_.size())
            DrawColumn(x, columns_[i]);
        else
            for (int y = 0; y < image_.height(); ++y)
                image_.setPixel(x, y, colours_[0]);
    }
    viewport()->update();
}

void WaterfallView::DrawColumn(int x, const SpectrumColumn& column)
{
    const int height = image_.height();
    for (int y = 0; y < height; ++y) {
        // Picks one spectrum row per pixel without blending; the bottom pixel reads row 0.
        const int row = std::clamp(int((height - 1 - y) * double(SpectrumColumn::Rows) / height), 0, SpectrumColumn::Rows - 1);
        image_.setPixel(x, y, colours_[column.Level[std::size_t(row)]]);
    }
    if (column.PitchHz >= SpectrumColumn::LowHz && column.PitchHz <= SpectrumColumn::HighHz)
        image_.setPixel(x, YOf(column.PitchHz, height), ToneMark);
}

void WaterfallView::Render()
{
    const QSize size = viewport()->size();
    if (size.isEmpty())
        return;
    if (image_.size() != size)
        image_ = QImage(size, QImage::Format_RGB32);
    image_.fill(colours_[0]);
    for (int x = 0; x < size.width(); ++x) {
        const std::size_t i = first_ + std::size_t(x);
        if (i >= columns_.size())
            break;
        DrawColumn(x, columns_[i]);
    }
    viewport()->update();
}

void WaterfallView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.drawImage(0, 0, image_);
    // Drawn over the image rather than into it, so moving or removing the line needs only a
    // repaint.
    if (pinned_) {
        painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
        const int y = YOf(*pinned_, viewport()->height());
        painter.drawLine(0, y, viewport()->width(), y);
    }
}

void WaterfallView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    const QSignalBlocker quiet(horizontalScrollBar());
    // Compared against the old range, so a view at the newest column stays there when the width
    // changes.
    const bool following = horizontalScrollBar()->value() >= horizontalScrollBar()->maximum();
    UpdateRange();
    if (following)
        horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
    first_ = std::size_t(horizontalScrollBar()->value());
    Render();
}

void WaterfallView::scrollContentsBy(int, int)
{
    first_ = std::size_t(horizontalScrollBar()->value());
    Render();
}

void WaterfallView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    emit PitchClicked(HzAt(int(event->position().y()), viewport()->height()));
}

}  // namespace qire
