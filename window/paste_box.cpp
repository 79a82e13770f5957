// The paste box's text and its edits: the one road every change takes
// (Edit, Splice), separators made line breaks, undo and redo, the
// clipboard, and the owner told which lines changed. Keys, mouse and
// drawing are in paste_box_keys.cpp, paste_box_mouse.cpp and
// paste_box_drawing.cpp.
#include "qire/window/paste_box.h"

#include "qire/window/control_names.h"
#include "qire/window/look.h"
#include "qire/window/paste_box_accessible.h"
#include "qire/window/paste_bytes.h"
#include "qire/window/separator_breaks.h"
#include "qire/window/telemetry_owner.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>

#include <algorithm>

namespace qire {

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
    return BoxText(text_.All());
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
    return static_cast<std::size_t>(BoxText(text_.Range(text_.LineStart(CursorLine()), position_)).size());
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

// ---- Changing the content ----

void PasteBox::Splice(std::size_t from, std::size_t to, std::string bytes)
{
    const std::size_t first = text_.LineOf(from);
    const std::size_t oldLines = text_.LineOf(to) - first + 1;
    const std::size_t inserted = bytes.size();
    // Assistive tools, when one listens, are told what changed once it has.
    const bool tell = QAccessible::isActive();
    const int at = tell ? PasteBoxAccessible::CharacterOffset(*this, from) : 0;
    const QString removed = tell ? BoxText(text_.Range(from, to)) : QString();
    const QString added = tell ? BoxText(bytes) : QString();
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
    return BoxText(text_.Range(SelectionStart(), SelectionEnd()));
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
    owner_.ShowPastedLines(decodeFrom_, text_.LineCount(), [this](std::size_t line) { return text_.Line(line); });
}

}  // namespace qire
