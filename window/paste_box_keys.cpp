// The paste box's keys: which ones it takes before the window's shortcuts,
// what each does, and text from input methods.
#include "qire/window/paste_box.h"

#include "qire/window/paste_bytes.h"

#include <QAction>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScrollBar>

#include <array>

namespace qire {
namespace {

// Enter or Return, with Shift or from the keypad too: a line break.
bool IsLineEnd(const QKeyEvent* key)
{
    // Shift and the keypad flag are masked out, so another modifier such as Ctrl or Alt makes this
    // false and the key is left to others.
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
    // With Ctrl, Alt or Meta held a key is not typing, even if it carries text. Tab is not
    // printable and so stays with the window.
    return typing == Qt::NoModifier && !text.isEmpty() && text.at(0).isPrint();
}

}  // namespace

bool PasteBox::event(QEvent* event)
{
    // The box's own keys come to it before any shortcut of the window's,
    // except those that a menu of the window gives to an action (Ctrl+E is
    // Export CSV there, not the end of the line): the menus work from the box.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override tells Qt to deliver the key to the box as a normal key press
        // instead of triggering a shortcut. If it is not accepted, the shortcut gets its chance
        // first.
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
    // The search covers the whole window, at any depth, for each editing key. A disabled action
    // does not hold the key back from the box, nor does one whose shortcut is limited to a widget.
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
    // This is a view into the box's own text and must not be used after an edit. The branches
    // below work out their positions from it before they call InsertAtCursor.
    const std::string_view text = text_.All();
    // Up, Down and the page keys keep the column they started from; any
    // other key of the box forgets it.
    const int goal = goalX_;
    goalX_ = -1;
    // Moves the cursor by rows and keeps its x. Going down from x = 200 through a row that ends at
    // 60 puts the cursor at that row's end, but goalX_ stays 200, so the next Down returns to 200
    // if the row there is long enough. A move past the first or last row goes to the start or end
    // of the text.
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
        // The end of a wrapped row is also the start of the next one, and RowOfPosition places it
        // there. Stopping before the last character keeps the cursor on this row.
        return row.lastOfLine || row.to == row.from ? row.to : PreviousCharacter(text, row.to);
    };
    // The page step is the number of whole rows that fit in the viewport, as UpdateScrollBar sets
    // it.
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
        // With nothing selected, moving the cursor alone leaves the anchor behind and so selects
        // the next character. Inserting an empty text then replaces the selection, which makes one
        // path for deleting either. Backspace and the word deletions below work in the same way.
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
        // Without Shift a selection is left at the end the key points to, not moved by a
        // character: with 3 to 7 selected, Right goes to 7 and Left to 3.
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
        // Home and End work on the row as wrapped on screen, not on the whole line.
        MoveCursor(rowStart(), event->matches(K::SelectStartOfLine));
    } else if (event->matches(K::MoveToEndOfLine) || event->matches(K::SelectEndOfLine)) {
        MoveCursor(rowEnd(), event->matches(K::SelectEndOfLine));
    } else if (event->matches(K::MoveToStartOfDocument) || event->matches(K::SelectStartOfDocument)) {
        MoveCursor(0, event->matches(K::SelectStartOfDocument));
    } else if (event->matches(K::MoveToEndOfDocument) || event->matches(K::SelectEndOfDocument)) {
        MoveCursor(text_.Size(), event->matches(K::SelectEndOfDocument));
    } else if (IsLineEnd(event)) {
        // Return needs its own branch ahead of the typed text, since what the key carries is not a
        // printable character.
        InsertAtCursor("\n", false);
    } else if (IsEditingKey(event)) {
        // The other keys that IsEditingKey accepts have had their branches above, so what arrives
        // here is printable text.
        InsertAtCursor(BoxBytes(event->text()), true);
    } else {
        goalX_ = goal;  // not the box's key: the cursor did not move
        // An ignored key goes on to the parent widget, so that the window can still act on it.
        event->ignore();
        return;
    }
    event->accept();
}

void PasteBox::inputMethodEvent(QInputMethodEvent* event)
{
    // An empty commit must be skipped, because inserting an empty text would delete the selection.
    // Text still being composed is not taken into the box.
    if (!event->commitString().isEmpty())
        InsertAtCursor(BoxBytes(event->commitString()), true);
    event->accept();
}

QVariant PasteBox::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    // Input methods use this rectangle to place their candidate window beside the cursor.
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

}  // namespace qire
