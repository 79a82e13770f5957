// The paste box on screen: where its rows lie (only the long lines on
// screen are wrapped, when drawn), where a position is drawn and which
// position a point is, the scroll bar, the painting and the blinking cursor.
#include "qire/window/paste_box.h"

#include "qire/window/paste_bytes.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>

#include <algorithm>
#include <limits>

namespace qire {
namespace {

constexpr int Margin = 4;  // between the frame and the text, as a plain text edit has

// A row's text as drawn: tabs and other control characters are one blank
// wide, so that every character takes one column of the monospaced box.
QString Shown(std::string_view bytes)
{
    QString text = BoxText(bytes);
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    return text;
}

}  // namespace

QRect PasteBox::CharacterRect(std::size_t position) const
{
    position = std::min(position, text_.Size());
    const Row row = RowAt(RowOfPosition(position));
    const int left = XOf(row, position);
    // At the end of a row there is no character to measure, as at a line feed or the end of the
    // text, so the rectangle is one pixel wide there.
    const int right = position < row.to ? XOf(row, NextCharacter(text_.All(), position)) : left + 1;
    const QRect cursor = CursorRectAt(position);
    return {left, cursor.top(), std::max(right - left, 1), cursor.height()};
}

// ---- Layout ----

int PasteBox::RowHeight() const
{
    return QFontMetrics(font()).lineSpacing();
}

void PasteBox::Reflow()
{
    // A character's advance can be a fraction of a pixel: measured over a
    // long run, so that a full row never reaches under the scroll bar.
    constexpr int Run = 100;
    const qreal advance = QFontMetricsF(font()).horizontalAdvance(QString(Run, QLatin1Char('0'))) / Run;
    const qreal width = viewport()->width() - 2 * Margin;
    // With an advance of 7.8 and a viewport 788 pixels wide, 780 pixels remain between the margins
    // and give 100 columns. The lower bounds avoid a division by zero and a row of no columns.
    const int columns = std::max(1, static_cast<int>(width / std::max<qreal>(advance, 1.0)));
    // Counting the rows goes through the whole text, so it is skipped when a resize leaves the
    // number of columns as it was. The cached row starts belong to the old width and are dropped
    // along with the old counts.
    if (columns != rows_.Columns() || rows_.RowCount() == 0) {
        rows_.Reflow(text_, columns);
        cachedLine_ = static_cast<std::size_t>(-1);
    }
    UpdateScrollBar();
}

// The reference returned may point into a cache that holds a single line. Asking for another
// wrapped line overwrites it, so use the result before calling this again, directly or through
// RowAt or RowOfPosition.
const std::vector<std::size_t>& PasteBox::RowStartsOfLine(std::size_t line) const
{
    static const std::vector<std::size_t> OneRow{0};
    const std::string_view text = text_.Line(line);
    // A character takes at least one byte, so a line with no more bytes than there are columns
    // needs no wrapping and leaves the cache alone.
    if (text.size() <= static_cast<std::size_t>(rows_.Columns()))
        return OneRow;
    if (line != cachedLine_) {
        cachedStarts_ = PasteRows::RowStarts(text, rows_.Columns());
        cachedLine_ = line;
    }
    return cachedStarts_;
}

PasteBox::Row PasteBox::RowAt(std::size_t row) const
{
    const std::size_t line = rows_.LineOfRow(row);
    const std::vector<std::size_t>& starts = RowStartsOfLine(line);
    const std::size_t inLine = std::min(row - rows_.FirstRow(line), starts.size() - 1);
    const std::size_t base = text_.LineStart(line);
    const bool last = inLine + 1 == starts.size();
    // A row ends where the next one starts, and the last row ends with its line. For a line at
    // byte 200 with starts 0 and 80, the first row is 200 to 280 and the second runs from 280 to
    // the line's end.
    return {base + starts[inLine], last ? text_.LineEnd(line) : base + starts[inLine + 1], last};
}

std::size_t PasteBox::RowOfPosition(std::size_t position) const
{
    const std::size_t line = text_.LineOf(position);
    const std::vector<std::size_t>& starts = RowStartsOfLine(line);
    // A position where the line wraps belongs to the later row: with starts 0 and 80, offset 80
    // finds the end of the list, index 2, and so row 1 of the line. The first start is 0, so the
    // subtraction cannot go below the line's first row.
    const auto after = std::upper_bound(starts.begin(), starts.end(), position - text_.LineStart(line));
    return rows_.FirstRow(line) + static_cast<std::size_t>(after - starts.begin()) - 1;
}

int PasteBox::XOf(const Row& row, std::size_t position) const
{
    // Callers may pass a position outside the row, as the painting does with the ends of a
    // selection. It is then drawn at the nearer end of the row.
    const std::size_t to = std::clamp(position, row.from, row.to);
    return Margin + QFontMetrics(font()).horizontalAdvance(Shown(text_.Range(row.from, to)));
}

std::size_t PasteBox::PositionAtX(const Row& row, int x) const
{
    const QFontMetrics metrics(font());
    const std::string_view text = text_.All();
    int left = Margin;
    for (std::size_t at = row.from; at < row.to;) {
        const std::size_t next = NextCharacter(text, at);
        const int width = metrics.horizontalAdvance(Shown(text.substr(at, next - at)));
        // The nearer edge of a character wins: for one that is 8 pixels wide and starts at 4, x =
        // 7 is before it and x = 8 is after it.
        if (x < left + width / 2)
            return at;
        left += width;
        at = next;
    }
    // Past the end of a wrapped row: before its last character, so that
    // the cursor stays on the row.
    return row.lastOfLine || row.to == row.from ? row.to : PreviousCharacter(text, row.to);
}

std::size_t PasteBox::PositionAt(const QPoint& point) const
{
    const auto first = static_cast<std::size_t>(verticalScrollBar()->value());
    // The scroll bar counts rows, not pixels. With rows 20 pixels high, y = 50 is (50 - 4) / 20 =
    // 2 rows below the first one shown. A point above the text counts as the first row shown, and
    // one below the last row as the last row.
    const int offset = std::max(0, point.y() - Margin) / RowHeight();
    const std::size_t row = std::min(first + static_cast<std::size_t>(offset), rows_.RowCount() - 1);
    return PositionAtX(RowAt(row), point.x());
}

QRect PasteBox::CursorRect() const
{
    return CursorRectAt(position_);
}

QRect PasteBox::CursorRectAt(std::size_t position) const
{
    const std::size_t row = RowOfPosition(position);
    const auto first = static_cast<long long>(verticalScrollBar()->value());
    const auto y = Margin + (static_cast<long long>(row) - first) * RowHeight();
    // A row far from the screen could give a y too large for an int, so it is worked out in 64
    // bits and clamped: one row above the viewport at the least, and far below it at the most.
    return {XOf(RowAt(row), position), static_cast<int>(std::clamp<long long>(y, -RowHeight(), 1 << 30)), 1, RowHeight()};
}

void PasteBox::UpdateScrollBar()
{
    const int visible = std::max(1, (viewport()->height() - 2 * Margin) / RowHeight());
    const auto rows = static_cast<int>(std::min<std::size_t>(rows_.RowCount(), std::numeric_limits<int>::max()));
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(visible);
    bar->setSingleStep(1);
    // The value is the first row shown, so with 100 rows and 30 visible it runs from 0 to 70,
    // where the last row is at the bottom.
    bar->setRange(0, std::max(0, rows - visible));
}

void PasteBox::EnsureCursorVisible()
{
    // The range must be brought up to date first, because the scroll bar cuts a value to its range
    // and a row just added would be out of reach.
    UpdateScrollBar();
    const int visible = verticalScrollBar()->pageStep();
    const auto row = static_cast<int>(RowOfPosition(position_));
    QScrollBar* bar = verticalScrollBar();
    // Scrolls no further than needed: with 30 rows visible, row 50 below the view gives the value
    // 21, which shows rows 21 to 50.
    if (row < bar->value())
        bar->setValue(row);
    else if (row >= bar->value() + visible)
        bar->setValue(row - visible + 1);
}

// ---- Drawing ----

void PasteBox::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(viewport());
    const QPalette& colours = palette();
    painter.fillRect(viewport()->rect(), colours.brush(QPalette::Base));
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const int height = RowHeight();
    const bool focused = hasFocus();
    const QPalette::ColorGroup group = focused ? QPalette::Active : QPalette::Inactive;
    const std::size_t selectionFrom = SelectionStart();
    const std::size_t selectionTo = SelectionEnd();

    int y = Margin;
    // Rows are laid out from the scroll bar's value until one starts below the viewport, so the
    // cost follows the height of the viewport and not the number of rows.
    for (auto row = static_cast<std::size_t>(verticalScrollBar()->value());
         row < rows_.RowCount() && y < viewport()->height(); ++row, y += height) {
        const Row shown = RowAt(row);
        const QString text = Shown(text_.Range(shown.from, shown.to));
        painter.setPen(colours.color(group, QPalette::Text));
        painter.drawText(Margin, y + metrics.ascent(), text);
        // The selection, and the line feed at the end of a selected line.
        const std::size_t rowEnd = shown.to + (shown.lastOfLine && shown.to < text_.Size() ? 1 : 0);
        // Both ranges are half open. A selection of just the line feed at 20, from 20 to 21,
        // touches the row that ends at 20 and is drawn as one blank after its text, so that a
        // selected empty line is visible too.
        if (selectionFrom < rowEnd && selectionTo > shown.from) {
            const int left = XOf(shown, selectionFrom);
            int right = XOf(shown, selectionTo);
            if (selectionTo > shown.to)
                right += metrics.horizontalAdvance(QLatin1Char(' '));
            const QRect area(left, y, std::max(right - left, 1), height);
            // The whole row is drawn again over the highlight, clipped to the selected area. This
            // keeps the characters where they were, which drawing the selected part by itself
            // might not.
            painter.fillRect(area, colours.brush(group, QPalette::Highlight));
            painter.save();
            painter.setClipRect(area);
            painter.setPen(colours.color(group, QPalette::HighlightedText));
            painter.drawText(Margin, y + metrics.ascent(), text);
            painter.restore();
        }
    }
    if (focused && cursorOn_)
        painter.fillRect(CursorRect(), colours.color(group, QPalette::Text));
}

void PasteBox::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    Reflow();
}

void PasteBox::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    // Painting starts from the scroll bar's value, so a scroll needs a full repaint and no
    // shifting of pixels.
    viewport()->update();
}

void PasteBox::RestartBlink()
{
    cursorOn_ = true;
    // The flash time is a full cycle, on and off, so the timer runs at half of it: 1000 ms gives a
    // change every 500 ms. With a time of 0 the cursor stays on without blinking.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (flash > 0 && hasFocus())
        blink_.start(flash / 2, this);
    else
        blink_.stop();
}

void PasteBox::timerEvent(QTimerEvent* event)
{
    // The base class may have timers of its own, and their events must still reach it.
    if (event->timerId() != blink_.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    cursorOn_ = !cursorOn_;
    viewport()->update(CursorRect());
}

void PasteBox::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    RestartBlink();
    viewport()->update();
}

void PasteBox::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    blink_.stop();
    viewport()->update();
}

}  // namespace qire
