// The paste box at the top of the window. Every change of its content (a
// paste, a typed character, a deletion, text from a live decoder) is told
// to the owner as the first line it touches, and the owner decodes the box
// from there (TelemetryOwner::ShowPastedLines, a LineLoad): text appended
// at the end decodes only the last line and the new text, an edit
// elsewhere re-decodes from its line to the end. The separators "HI HI" and
// "HIHI" become line breaks in the box itself, so that the user sees one
// frame to a line and can mend it there. That replacement is part of the
// edit that caused it: one undo takes back a paste and its line breaks.
// Text from the audio decoder is appended outside the undo history.
//
// The box keeps its content as UTF-8 lines of its own (PasteText) and draws
// only the rows on screen, so that ten megabytes of beacon text cost little
// more than their bytes and a key press in a line of megabytes stays quick.
// Positions in its interface are byte offsets into that content.
#pragma once

#include "qire/window/paste_history.h"
#include "qire/window/paste_rows.h"
#include "qire/window/paste_text.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class QMimeData;

namespace qire {

class TelemetryOwner;

class PasteBox : public QAbstractScrollArea {
    Q_OBJECT

public:
    PasteBox(QWidget* parent, TelemetryOwner& owner);

    QString toPlainText() const;
    // The whole content replaced, as when the program fills the box: the
    // undo history starts anew.
    void setPlainText(const QString& text);

    // Text from the audio decoder, added at the end as it comes (the
    // user's cursor stays where it is; the view follows the end when it
    // was there). Each addition is decoded like any other change, but is
    // no step of the undo history: undo takes back the user's edits only.
    void AppendDecoded(const QString& text);
    // Empties the box for a new recording or listening; the undo history
    // starts anew.
    void ClearForDecoding();

    // Empties the box without decoding it, when a log takes the window:
    // the log's frames are on display, the box's text and its undo
    // history go.
    void ClearForLog();
    // The user's edits, also reached by keys and the context menu.
    void paste();
    void copy();
    void cut();
    void undo();
    void redo();
    void selectAll();
    // Replaces the bytes [from, to) by `text` as the user would (separators
    // become line breaks, the box is decoded); the cursor ends after it.
    void ReplaceRange(std::size_t from, std::size_t to, const QString& text);

    std::size_t ContentBytes() const { return text_.Size(); }
    std::string_view Content() const { return text_.All(); }
    std::size_t LineCount() const { return text_.LineCount(); }
    std::size_t Position() const { return position_; }
    std::size_t Anchor() const { return anchor_; }
    // The cursor's line and its column in characters.
    std::size_t CursorLine() const { return text_.LineOf(position_); }
    std::size_t CursorColumn() const;
    void SetCursor(std::size_t anchor, std::size_t position);
    // Where the character at `position` is drawn, and the position nearest
    // to a point, in the viewport's coordinates.
    QRect CharacterRect(std::size_t position) const;
    std::size_t PositionAtPoint(const QPoint& point) const { return PositionAt(point); }
    bool IsUndoAvailable() const { return history_.CanUndo(); }
    bool IsRedoAvailable() const { return history_.CanRedo(); }

    // The undo history keeps at most this many steps, and at most this many
    // bytes of text taken out and put in; past either the oldest steps go.
    // A paste bigger than the budget cannot be undone: the history starts
    // anew after it.
    static constexpr std::size_t MaxUndoSteps = 100;
    static constexpr std::size_t UndoByteBudget = 8 * 1024 * 1024;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Where a row of the box lies in the content.
    struct Row {
        std::size_t from;  // byte offsets
        std::size_t to;
        bool lastOfLine;
    };

    // The one way the content changes: [from, to) becomes `bytes`,
    // separators in the lines it touched become line breaks, all as one
    // undo step (none when not `undoable`: the decoder's text); then the
    // box is decoded.
    void Edit(std::size_t from, std::size_t to, std::string bytes, bool typing, bool undoable = true);
    void InsertAtCursor(std::string bytes, bool typing);
    void InsertFromMime(const QMimeData* source);
    // Replaces [from, to) and keeps the rows and the first line to decode.
    void Splice(std::size_t from, std::size_t to, std::string bytes);
    // The separators in `line` become line breaks (an edit added to `step`).
    void BreakLine(std::size_t line, PasteStep* step);
    void ApplyStep(const PasteStep& step, bool backwards);
    // Whether an enabled action of the window's menus has `key` as its shortcut.
    bool WindowActionTakes(const QKeyEvent* key) const;
    // Tells the owner which lines changed since it was last told: it
    // decodes them again.
    void DecodeChanges();

    std::size_t SelectionStart() const { return std::min(anchor_, position_); }
    std::size_t SelectionEnd() const { return std::max(anchor_, position_); }
    QString SelectedText() const;
    void MoveCursor(std::size_t position, bool keepAnchor);

    // Layout: rows, their text on screen and the positions on them.
    int RowHeight() const;
    std::size_t RowOfPosition(std::size_t position) const;
    Row RowAt(std::size_t row) const;
    const std::vector<std::size_t>& RowStartsOfLine(std::size_t line) const;
    int XOf(const Row& row, std::size_t position) const;
    std::size_t PositionAtX(const Row& row, int x) const;
    std::size_t PositionAt(const QPoint& point) const;
    QRect CursorRect() const;
    QRect CursorRectAt(std::size_t position) const;
    void UpdateScrollBar();
    void EnsureCursorVisible();
    void Reflow();
    void RestartBlink();
    // Tells assistive tools (when one listens) where the cursor is now.
    void TellCursor();

    TelemetryOwner& owner_;

    PasteText text_;
    PasteRows rows_;
    PasteHistory history_{MaxUndoSteps, UndoByteBudget};
    std::size_t anchor_ = 0;
    std::size_t position_ = 0;
    int goalX_ = -1;  // where Up and Down aim, while they are pressed in a row
    std::size_t decodeFrom_ = 0;  // the first line changed since the owner was last told
    bool changed_ = false;
    bool undoLost_ = false;  // the last change was too big for the history

    QBasicTimer blink_;
    bool cursorOn_ = true;
    // The rows of the last long line drawn, for the next paint.
    mutable std::size_t cachedLine_ = static_cast<std::size_t>(-1);
    mutable std::vector<std::size_t> cachedStarts_;
};

}  // namespace qire
