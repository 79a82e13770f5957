#include "qire/window/paste_box.h"

#include "qire/decoder/frame_builder.h"
#include "qire/window/control_names.h"
#include "qire/window/look.h"
#include "qire/window/paste_box_accessible.h"
#include "qire/window/separator_breaks.h"
#include "qire/window/telemetry_owner.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>

namespace qire {
namespace {

constexpr int Margin = 4;  // between the frame and the text, as a plain text edit has

// Text as the box holds it: UTF-8, every line end a line feed (carriage
// returns, CR LF and the Unicode line and paragraph separators alike),
// non-breaking spaces as blanks. Converted by pieces, so that a paste of
// megabytes is not held twice over in UTF-16.
std::string BoxBytes(QStringView text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    constexpr qsizetype Piece = 64 * 1024;
    QString piece;
    bool afterCr = false;
    for (qsizetype from = 0; from < text.size();) {
        qsizetype to = std::min(text.size(), from + Piece);
        if (to < text.size() && text.at(to).isLowSurrogate())
            --to;  // never between the halves of a surrogate pair
        piece.clear();
        for (const QChar c : text.mid(from, to - from)) {
            const bool lineFeedAfterCr = afterCr && c == u'\n';
            afterCr = c == u'\r';
            switch (c.unicode()) {
            case u'\n':
                if (!lineFeedAfterCr)
                    piece += u'\n';
                break;
            case u'\r':
            case QChar::LineSeparator:
            case QChar::ParagraphSeparator:
                piece += u'\n';
                break;
            case QChar::Nbsp:
                piece += u' ';
                break;
            default:
                piece += c;
                break;
            }
        }
        bytes += piece.toStdString();
        from = to;
    }
    return bytes;
}

QString FromBytes(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A row's text as drawn: tabs and other control characters are one blank
// wide, so that every character takes one column of the monospaced box.
QString Shown(std::string_view bytes)
{
    QString text = FromBytes(bytes);
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    return text;
}

bool IsWordByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || std::isalnum(byte) != 0 || c == '_';
}

// The start of the word before `position`, or the end of the word after it.
std::size_t WordStart(std::string_view text, std::size_t position)
{
    while (position > 0 && !IsWordByte(text[position - 1]))
        --position;
    while (position > 0 && IsWordByte(text[position - 1]))
        --position;
    return position;
}

std::size_t WordEnd(std::string_view text, std::size_t position)
{
    while (position < text.size() && !IsWordByte(text[position]))
        ++position;
    while (position < text.size() && IsWordByte(text[position]))
        ++position;
    return position;
}

// Enter or Return, with Shift or from the keypad too: a line break.
bool IsLineEnd(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           !(key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
}

// Ctrl+Y redoes on every platform, beside the platform's own redo key.
bool IsRedoY(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Y && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// The keys the box acts on itself; everything else (menu shortcuts, Tab)
// belongs to the window.
bool IsEditingKey(const QKeyEvent* key)
{
    static constexpr std::array Standard = {
        QKeySequence::Undo,           QKeySequence::Redo,
        QKeySequence::Cut,            QKeySequence::Copy,
        QKeySequence::Paste,          QKeySequence::SelectAll,
        QKeySequence::Delete,
        QKeySequence::DeleteEndOfWord, QKeySequence::DeleteStartOfWord,
        QKeySequence::MoveToNextChar, QKeySequence::MoveToPreviousChar,
        QKeySequence::MoveToNextWord, QKeySequence::MoveToPreviousWord,
        QKeySequence::MoveToNextLine, QKeySequence::MoveToPreviousLine,
        QKeySequence::MoveToNextPage, QKeySequence::MoveToPreviousPage,
        QKeySequence::MoveToStartOfLine, QKeySequence::MoveToEndOfLine,
        QKeySequence::MoveToStartOfDocument, QKeySequence::MoveToEndOfDocument,
        QKeySequence::SelectNextChar, QKeySequence::SelectPreviousChar,
        QKeySequence::SelectNextWord, QKeySequence::SelectPreviousWord,
        QKeySequence::SelectNextLine, QKeySequence::SelectPreviousLine,
        QKeySequence::SelectNextPage, QKeySequence::SelectPreviousPage,
        QKeySequence::SelectStartOfLine, QKeySequence::SelectEndOfLine,
        QKeySequence::SelectStartOfDocument, QKeySequence::SelectEndOfDocument,
    };
    for (const QKeySequence::StandardKey standard : Standard)
        if (key->matches(standard))
            return true;
    if (IsRedoY(key))
        return true;
    const Qt::KeyboardModifiers typing = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (IsLineEnd(key) || (key->key() == Qt::Key_Backspace && !(key->modifiers() & ~Qt::ShiftModifier)))
        return true;
    const QString text = key->text();
    return typing == Qt::NoModifier && !text.isEmpty() && text.at(0).isPrint();
}

}  // namespace

PasteBox::PasteBox(QWidget* parent, TelemetryOwner& owner) : QAbstractScrollArea(parent), owner_(owner)
{
    setObjectName(QLatin1String(control::PasteBox));
    setFont(look::PasteFont());
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control (the base class does that for a
    // widget that does not take it): a tab is never beacon text.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    look::SetBoxBackground(this, look::FormBackground());
    look::PlaceTwips(this, 120, 0, 10575, 1815);
    static const bool accessible = (PasteBoxAccessible::Install(), true);
    (void)accessible;
    Reflow();
    connect(&owner_, &TelemetryOwner::LogShown, this, &PasteBox::ClearForLog);
    // The user comes to paste: the box has the keyboard when the window opens.
    setFocus();
}

QString PasteBox::toPlainText() const
{
    return FromBytes(text_.All());
}

void PasteBox::setPlainText(const QString& text)
{
    std::string bytes = BoxBytes(text);
    BreakSeparators(bytes);
    text_.Assign(std::move(bytes));
    history_.Clear();
    undoLost_ = false;
    anchor_ = position_ = 0;
    rows_.Reflow(text_, rows_.Columns());
    decodeFrom_ = 0;
    changed_ = true;
    UpdateScrollBar();
    verticalScrollBar()->setValue(0);
    DecodeChanges();
    viewport()->update();
}

std::size_t PasteBox::CursorColumn() const
{
    return static_cast<std::size_t>(FromBytes(text_.Range(text_.LineStart(CursorLine()), position_)).size());
}

void PasteBox::SetCursor(std::size_t anchor, std::size_t position)
{
    anchor_ = std::min(anchor, text_.Size());
    position_ = std::min(position, text_.Size());
    history_.EndTyping();
    goalX_ = -1;
    EnsureCursorVisible();
    TellCursor();
    viewport()->update();
}

void PasteBox::TellCursor()
{
    if (!QAccessible::isActive())
        return;
    QAccessibleTextCursorEvent moved(this, PasteBoxAccessible::CharacterOffset(*this, position_));
    QAccessible::updateAccessibility(&moved);
}

QRect PasteBox::CharacterRect(std::size_t position) const
{
    position = std::min(position, text_.Size());
    const Row row = RowAt(RowOfPosition(position));
    const int left = XOf(row, position);
    const int right = position < row.to ? XOf(row, NextCharacter(text_.All(), position)) : left + 1;
    const QRect cursor = CursorRectAt(position);
    return {left, cursor.top(), std::max(right - left, 1), cursor.height()};
}

// ---- Changing the content ----

void PasteBox::Splice(std::size_t from, std::size_t to, std::string bytes)
{
    const std::size_t first = text_.LineOf(from);
    const std::size_t oldLines = text_.LineOf(to) - first + 1;
    const std::size_t inserted = bytes.size();
    // Assistive tools, when one listens, are told what changed once it has.
    const bool tell = QAccessible::isActive();
    const int at = tell ? PasteBoxAccessible::CharacterOffset(*this, from) : 0;
    const QString removed = tell ? FromBytes(text_.Range(from, to)) : QString();
    const QString added = tell ? FromBytes(bytes) : QString();
    if (from == 0 && to == text_.Size())
        text_.Assign(std::move(bytes));  // the whole content: no copy
    else
        text_.Replace(from, to, bytes);
    const std::size_t newLines = text_.LineOf(from + inserted) - first + 1;
    rows_.Update(text_, first, oldLines, newLines);
    cachedLine_ = static_cast<std::size_t>(-1);
    decodeFrom_ = changed_ ? std::min(decodeFrom_, first) : first;
    changed_ = true;
    if (tell) {
        QAccessibleTextUpdateEvent update(this, at, removed, added);
        QAccessible::updateAccessibility(&update);
    }
}

void PasteBox::Edit(std::size_t from, std::size_t to, std::string bytes, bool typing, bool undoable)
{
    PasteStep step;
    step.anchorBefore = anchor_;
    step.positionBefore = position_;
    step.typing = typing && from == to;
    const std::size_t inserted = bytes.size();
    // A change too big for the history is not kept in it: the history
    // starts anew after it.
    const bool kept = undoable && inserted + (to - from) <= UndoByteBudget;
    if (kept)
        step.edits.push_back({from, std::string(text_.Range(from, to)), bytes});
    // What the line held before the change, to see whether a separator
    // broken across it changed text that the history's steps point into.
    const std::size_t lineStart = text_.LineStart(text_.LineOf(from));
    const std::string before = undoable ? std::string() : std::string(text_.Range(lineStart, from));
    Splice(from, to, std::move(bytes));
    anchor_ = position_ = from + inserted;

    // A separator can only have been made in the lines the change touched
    // (the middle of a paste has its own broken before it goes in): the
    // last of them first, so that the first keeps its number.
    const std::size_t first = text_.LineOf(from);
    const std::size_t last = text_.LineOf(from + inserted);
    if (last != first)
        BreakLine(last, kept ? &step : nullptr);
    BreakLine(first, kept ? &step : nullptr);

    step.anchorAfter = anchor_;
    step.positionAfter = position_;
    if (kept) {
        history_.Add(std::move(step));
    } else if (undoable) {
        history_.Clear();
        undoLost_ = true;
    } else {
        // Outside the history (the decoder's text at the end): the steps
        // still fit the text before it, unless a separator made of both
        // ("HI" before, " HI" now) changed text that a step reaches.
        history_.EndTyping();
        const std::string_view now = text_.Range(lineStart, std::min(text_.Size(), lineStart + before.size()));
        const std::size_t same =
            static_cast<std::size_t>(std::mismatch(before.begin(), before.end(), now.begin(), now.end()).first -
                                     before.begin());
        if (same < before.size() && history_.Reach() > lineStart + same)
            history_.Clear();
    }
    goalX_ = -1;
    DecodeChanges();
    EnsureCursorVisible();
    RestartBlink();
    TellCursor();
    viewport()->update();
}

void PasteBox::BreakLine(std::size_t line, PasteStep* step)
{
    const std::string_view text = text_.Line(line);
    if (text.find("HI HI") == std::string_view::npos && text.find("HIHI") == std::string_view::npos)
        return;
    const std::size_t start = text_.LineStart(line);
    const std::size_t end = text_.LineEnd(line);
    std::string broken(text);
    const SeparatorBreaks breaks = BreakSeparators(broken);
    // The user's cursor and selection stay on the same text.
    auto map = [&](std::size_t position) {
        if (position < start)
            return position;
        if (position > end)
            return position - (end - start) + broken.size();
        return start + breaks.Map(position - start);
    };
    anchor_ = map(anchor_);
    position_ = map(position_);
    if (step != nullptr)
        step->edits.push_back({start, std::string(text), broken});
    Splice(start, end, std::move(broken));
}

void PasteBox::ApplyStep(const PasteStep& step, bool backwards)
{
    if (backwards) {
        for (auto edit = step.edits.crbegin(); edit != step.edits.crend(); ++edit)
            Splice(edit->position, edit->position + edit->inserted.size(), edit->removed);
        anchor_ = step.anchorBefore;
        position_ = step.positionBefore;
    } else {
        for (const PasteEdit& edit : step.edits)
            Splice(edit.position, edit.position + edit.removed.size(), edit.inserted);
        anchor_ = step.anchorAfter;
        position_ = step.positionAfter;
    }
    goalX_ = -1;
    DecodeChanges();
    EnsureCursorVisible();
    TellCursor();
    viewport()->update();
}

void PasteBox::InsertAtCursor(std::string bytes, bool typing)
{
    Edit(SelectionStart(), SelectionEnd(), std::move(bytes), typing);
}

void PasteBox::InsertFromMime(const QMimeData* source)
{
    if (source == nullptr || !source->hasText())
        return;
    std::string bytes = BoxBytes(source->text());
    if (bytes.empty())
        return;
    BreakSeparators(bytes);
    InsertAtCursor(std::move(bytes), false);
}

void PasteBox::ReplaceRange(std::size_t from, std::size_t to, const QString& text)
{
    from = std::min(from, text_.Size());
    to = std::clamp(to, from, text_.Size());
    history_.EndTyping();
    anchor_ = position_ = from;
    Edit(from, to, BoxBytes(text), false);
}

void PasteBox::AppendDecoded(const QString& text)
{
    if (text.isEmpty())
        return;
    QScrollBar* bar = verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum();
    const std::size_t anchor = anchor_;
    const std::size_t position = position_;
    const int shown = bar->value();
    const std::size_t end = text_.Size();
    // Made as the decoder's edit at the end, outside the undo history (an
    // undo takes back the user's edits, never what was heard); the
    // user's cursor goes back.
    anchor_ = position_ = end;
    Edit(end, end, BoxBytes(text), false, false);
    // A cursor at the end goes on with it, as the user typing there would;
    // one in the last line stays on a character's start even if separators
    // before it became line breaks.
    auto keep = [&](std::size_t at) {
        if (at >= end)
            return text_.Size();
        return at == 0 ? at : NextCharacter(text_.All(), PreviousCharacter(text_.All(), at));
    };
    anchor_ = keep(anchor);
    position_ = keep(position);
    bar->setValue(atEnd ? bar->maximum() : shown);
}

void PasteBox::ClearForDecoding()
{
    // The box is the program's to fill now: the history starts anew, as
    // when the program sets the whole text.
    history_.Clear();
    undoLost_ = false;
    if (text_.Size() == 0) {
        // Already empty, but another load (a log) may be on display: the
        // box's empty load replaces it, as the new audio's text will.
        decodeFrom_ = 0;
        changed_ = true;
        DecodeChanges();
        return;
    }
    Edit(0, text_.Size(), {}, false, false);
}

void PasteBox::ClearForLog()
{
    text_.Assign({});
    history_.Clear();
    undoLost_ = false;
    anchor_ = position_ = 0;
    goalX_ = -1;
    load_.DropFrom(1);
    frameLines_.clear();
    decodeFrom_ = 0;
    changed_ = false;
    rows_.Reflow(text_, rows_.Columns());
    UpdateScrollBar();
    verticalScrollBar()->setValue(0);
    TellCursor();
    viewport()->update();
}

void PasteBox::paste()
{
    InsertFromMime(QApplication::clipboard()->mimeData());
}

void PasteBox::copy()
{
    if (anchor_ != position_)
        QApplication::clipboard()->setText(SelectedText());
}

void PasteBox::cut()
{
    if (anchor_ == position_)
        return;
    copy();
    InsertAtCursor({}, false);
}

void PasteBox::undo()
{
    if (history_.CanUndo())
        ApplyStep(history_.Undo(), true);
    else if (undoLost_)
        owner_.SetStatus(tr("Nothing to undo: a change of more than %1 MiB cannot be undone")
                             .arg(UndoByteBudget / (1024 * 1024)));
}

void PasteBox::redo()
{
    if (history_.CanRedo())
        ApplyStep(history_.Redo(), false);
}

void PasteBox::selectAll()
{
    anchor_ = 0;
    position_ = text_.Size();
    history_.EndTyping();
    TellCursor();
    viewport()->update();
}

QString PasteBox::SelectedText() const
{
    return FromBytes(text_.Range(SelectionStart(), SelectionEnd()));
}

void PasteBox::MoveCursor(std::size_t position, bool keepAnchor)
{
    position_ = std::min(position, text_.Size());
    if (!keepAnchor)
        anchor_ = position_;
    history_.EndTyping();
    EnsureCursorVisible();
    RestartBlink();
    TellCursor();
    viewport()->update();
}

// ---- Decoding ----

void PasteBox::DecodeChanges()
{
    if (!changed_)
        return;
    changed_ = false;
    // The frames of the lines before the first changed one stay; the rest
    // of the box is decoded again, numbered on from them.
    std::size_t line = std::min(decodeFrom_, text_.LineCount() - 1);
    const auto kept = std::lower_bound(frameLines_.begin(), frameLines_.end(), line) - frameLines_.begin();
    frameLines_.resize(static_cast<std::size_t>(kept));
    load_.DropFrom(kept + 1);

    FrameBuilder builder(TextKind::Pasted, kept + 1);
    auto add = [&](const Frame& frame) {
        load_.Add(frame);
        frameLines_.push_back(line);
    };
    for (; line < text_.LineCount(); ++line) {
        builder.Feed(text_.Line(line), add);
        // Every line of the box ends here, so its frames are complete.
        if (line + 1 < text_.LineCount())
            builder.Feed("\n", add);
    }
    builder.Finish(add);
    owner_.ShowPastedLoad(load_, kept + 1);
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
    const int columns = std::max(1, static_cast<int>(width / std::max<qreal>(advance, 1.0)));
    if (columns != rows_.Columns() || rows_.RowCount() == 0) {
        rows_.Reflow(text_, columns);
        cachedLine_ = static_cast<std::size_t>(-1);
    }
    UpdateScrollBar();
}

const std::vector<std::size_t>& PasteBox::RowStartsOfLine(std::size_t line) const
{
    static const std::vector<std::size_t> OneRow{0};
    const std::string_view text = text_.Line(line);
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
    return {base + starts[inLine], last ? text_.LineEnd(line) : base + starts[inLine + 1], last};
}

std::size_t PasteBox::RowOfPosition(std::size_t position) const
{
    const std::size_t line = text_.LineOf(position);
    const std::vector<std::size_t>& starts = RowStartsOfLine(line);
    const auto after = std::upper_bound(starts.begin(), starts.end(), position - text_.LineStart(line));
    return rows_.FirstRow(line) + static_cast<std::size_t>(after - starts.begin()) - 1;
}

int PasteBox::XOf(const Row& row, std::size_t position) const
{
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
    return {XOf(RowAt(row), position), static_cast<int>(std::clamp<long long>(y, -RowHeight(), 1 << 30)), 1, RowHeight()};
}

void PasteBox::UpdateScrollBar()
{
    const int visible = std::max(1, (viewport()->height() - 2 * Margin) / RowHeight());
    const auto rows = static_cast<int>(std::min<std::size_t>(rows_.RowCount(), std::numeric_limits<int>::max()));
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(visible);
    bar->setSingleStep(1);
    bar->setRange(0, std::max(0, rows - visible));
}

void PasteBox::EnsureCursorVisible()
{
    UpdateScrollBar();
    const int visible = verticalScrollBar()->pageStep();
    const auto row = static_cast<int>(RowOfPosition(position_));
    QScrollBar* bar = verticalScrollBar();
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
    for (auto row = static_cast<std::size_t>(verticalScrollBar()->value());
         row < rows_.RowCount() && y < viewport()->height(); ++row, y += height) {
        const Row shown = RowAt(row);
        const QString text = Shown(text_.Range(shown.from, shown.to));
        painter.setPen(colours.color(group, QPalette::Text));
        painter.drawText(Margin, y + metrics.ascent(), text);
        // The selection, and the line feed at the end of a selected line.
        const std::size_t rowEnd = shown.to + (shown.lastOfLine && shown.to < text_.Size() ? 1 : 0);
        if (selectionFrom < rowEnd && selectionTo > shown.from) {
            const int left = XOf(shown, selectionFrom);
            int right = XOf(shown, selectionTo);
            if (selectionTo > shown.to)
                right += metrics.horizontalAdvance(QLatin1Char(' '));
            const QRect area(left, y, std::max(right - left, 1), height);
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
    viewport()->update();
}

void PasteBox::RestartBlink()
{
    cursorOn_ = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (flash > 0 && hasFocus())
        blink_.start(flash / 2, this);
    else
        blink_.stop();
}

void PasteBox::timerEvent(QTimerEvent* event)
{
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

// ---- Keys ----

bool PasteBox::event(QEvent* event)
{
    // The box's own keys come to it before any shortcut of the window's,
    // except those that a menu of the window gives to an action (Ctrl+E is
    // Export CSV there, not the end of the line): the menus work from the box.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsEditingKey(key) && !WindowActionTakes(key)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool PasteBox::WindowActionTakes(const QKeyEvent* key) const
{
    const QKeySequence pressed(key->keyCombination());
    for (const QAction* action : window()->findChildren<QAction*>()) {
        const Qt::ShortcutContext context = action->shortcutContext();
        if (action->isEnabled() && (context == Qt::WindowShortcut || context == Qt::ApplicationShortcut) &&
            action->shortcuts().contains(pressed))
            return true;
    }
    return false;
}

void PasteBox::keyPressEvent(QKeyEvent* event)
{
    const std::string_view text = text_.All();
    // Up, Down and the page keys keep the column they started from; any
    // other key of the box forgets it.
    const int goal = goalX_;
    goalX_ = -1;
    auto moveRows = [&](int rows, bool keep) {
        const int x = goal >= 0 ? goal : XOf(RowAt(RowOfPosition(position_)), position_);
        const auto row = static_cast<long long>(RowOfPosition(position_)) + rows;
        const auto last = static_cast<long long>(rows_.RowCount()) - 1;
        if (row < 0)
            MoveCursor(0, keep);
        else if (row > last)
            MoveCursor(text_.Size(), keep);
        else
            MoveCursor(PositionAtX(RowAt(static_cast<std::size_t>(row)), x), keep);
        goalX_ = x;
    };
    auto rowStart = [&] { return RowAt(RowOfPosition(position_)).from; };
    auto rowEnd = [&] {
        const Row row = RowAt(RowOfPosition(position_));
        return row.lastOfLine || row.to == row.from ? row.to : PreviousCharacter(text, row.to);
    };
    const int page = verticalScrollBar()->pageStep();
    using K = QKeySequence;
    if (event->matches(K::Undo)) {
        undo();
    } else if (event->matches(K::Redo) || IsRedoY(event)) {
        redo();
    } else if (event->matches(K::Cut)) {
        cut();
    } else if (event->matches(K::Copy)) {
        copy();
    } else if (event->matches(K::Paste)) {
        paste();
    } else if (event->matches(K::SelectAll)) {
        selectAll();
    } else if (event->matches(K::Delete)) {
        if (anchor_ == position_)
            position_ = NextCharacter(text, position_);
        InsertAtCursor({}, false);
    } else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier)) {
        if (anchor_ == position_)
            position_ = PreviousCharacter(text, position_);
        InsertAtCursor({}, false);
    } else if (event->matches(K::DeleteEndOfWord)) {
        if (anchor_ == position_)
            position_ = WordEnd(text, position_);
        InsertAtCursor({}, false);
    } else if (event->matches(K::DeleteStartOfWord)) {
        if (anchor_ == position_)
            position_ = WordStart(text, position_);
        InsertAtCursor({}, false);
    } else if (event->matches(K::MoveToNextChar) || event->matches(K::SelectNextChar)) {
        const bool keep = event->matches(K::SelectNextChar);
        MoveCursor(!keep && anchor_ != position_ ? SelectionEnd() : NextCharacter(text, position_), keep);
    } else if (event->matches(K::MoveToPreviousChar) || event->matches(K::SelectPreviousChar)) {
        const bool keep = event->matches(K::SelectPreviousChar);
        MoveCursor(!keep && anchor_ != position_ ? SelectionStart() : PreviousCharacter(text, position_), keep);
    } else if (event->matches(K::MoveToNextWord) || event->matches(K::SelectNextWord)) {
        MoveCursor(WordEnd(text, position_), event->matches(K::SelectNextWord));
    } else if (event->matches(K::MoveToPreviousWord) || event->matches(K::SelectPreviousWord)) {
        MoveCursor(WordStart(text, position_), event->matches(K::SelectPreviousWord));
    } else if (event->matches(K::MoveToNextLine) || event->matches(K::SelectNextLine)) {
        moveRows(1, event->matches(K::SelectNextLine));
    } else if (event->matches(K::MoveToPreviousLine) || event->matches(K::SelectPreviousLine)) {
        moveRows(-1, event->matches(K::SelectPreviousLine));
    } else if (event->matches(K::MoveToNextPage) || event->matches(K::SelectNextPage)) {
        moveRows(page, event->matches(K::SelectNextPage));
    } else if (event->matches(K::MoveToPreviousPage) || event->matches(K::SelectPreviousPage)) {
        moveRows(-page, event->matches(K::SelectPreviousPage));
    } else if (event->matches(K::MoveToStartOfLine) || event->matches(K::SelectStartOfLine)) {
        MoveCursor(rowStart(), event->matches(K::SelectStartOfLine));
    } else if (event->matches(K::MoveToEndOfLine) || event->matches(K::SelectEndOfLine)) {
        MoveCursor(rowEnd(), event->matches(K::SelectEndOfLine));
    } else if (event->matches(K::MoveToStartOfDocument) || event->matches(K::SelectStartOfDocument)) {
        MoveCursor(0, event->matches(K::SelectStartOfDocument));
    } else if (event->matches(K::MoveToEndOfDocument) || event->matches(K::SelectEndOfDocument)) {
        MoveCursor(text_.Size(), event->matches(K::SelectEndOfDocument));
    } else if (IsLineEnd(event)) {
        InsertAtCursor("\n", false);
    } else if (IsEditingKey(event)) {
        InsertAtCursor(BoxBytes(event->text()), true);
    } else {
        goalX_ = goal;  // not the box's key: the cursor did not move
        event->ignore();
        return;
    }
    event->accept();
}

void PasteBox::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty())
        InsertAtCursor(BoxBytes(event->commitString()), true);
    event->accept();
}

QVariant PasteBox::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return CursorRect();
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return static_cast<int>(CursorColumn());
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// ---- Mouse, menu and drops ----

void PasteBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        MoveCursor(PositionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
        goalX_ = -1;
    } else if (event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
        MoveCursor(PositionAt(event->position().toPoint()), false);
        InsertFromMime(QApplication::clipboard()->mimeData(QClipboard::Selection));
    }
}

void PasteBox::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint point = event->position().toPoint();
    // Dragging past the top or the bottom scrolls on.
    QScrollBar* bar = verticalScrollBar();
    if (point.y() < 0)
        bar->setValue(bar->value() - 1);
    else if (point.y() > viewport()->height())
        bar->setValue(bar->value() + 1);
    position_ = PositionAt(point);
    viewport()->update();
}

void PasteBox::mouseReleaseEvent(QMouseEvent* event)
{
    // What the mouse selected is the X11 selection, for a middle click elsewhere.
    QClipboard* clipboard = QApplication::clipboard();
    if (event->button() == Qt::LeftButton && anchor_ != position_ && clipboard->supportsSelection())
        clipboard->setText(SelectedText(), QClipboard::Selection);
}

void PasteBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const std::size_t at = PositionAt(event->position().toPoint());
    const std::string_view text = text_.All();
    if (at < text.size() && IsWordByte(text[at])) {
        std::size_t from = at;
        while (from > 0 && IsWordByte(text[from - 1]))
            --from;
        anchor_ = from;
        MoveCursor(WordEnd(text, at), true);
    }
}

void PasteBox::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    const bool selected = anchor_ != position_;
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    auto add = [&](const QString& text, QKeySequence::StandardKey keys, bool enabled, auto&& act) {
        QAction* action = menu.addAction(text);
        action->setShortcut(keys);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, act);
    };
    add(tr("&Undo"), QKeySequence::Undo, history_.CanUndo(), [this] { undo(); });
    add(tr("&Redo"), QKeySequence::Redo, history_.CanRedo(), [this] { redo(); });
    menu.addSeparator();
    add(tr("Cu&t"), QKeySequence::Cut, selected, [this] { cut(); });
    add(tr("&Copy"), QKeySequence::Copy, selected, [this] { copy(); });
    add(tr("&Paste"), QKeySequence::Paste, clipboard != nullptr && clipboard->hasText(), [this] { paste(); });
    add(tr("Delete"), QKeySequence::UnknownKey, selected, [this] { InsertAtCursor({}, false); });
    menu.addSeparator();
    add(tr("Select All"), QKeySequence::SelectAll, text_.Size() > 0, [this] { selectAll(); });
    menu.exec(event->globalPos());
}

void PasteBox::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void PasteBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void PasteBox::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasText())
        return;
    MoveCursor(PositionAt(event->position().toPoint()), false);
    InsertFromMime(event->mimeData());
    event->acceptProposedAction();
}

}  // namespace qire
