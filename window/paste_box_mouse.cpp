// The paste box's mouse: placing the cursor, selecting, the middle click's
// X11 selection, the context menu and drops.
#include "qire/window/paste_box.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

namespace qire {

void PasteBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // With Shift the anchor stays where it is, so the click extends the selection; otherwise
        // it starts a new one.
        MoveCursor(PositionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
        goalX_ = -1;
    } else if (event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
        // The cursor goes to the click first, without keeping the selection, so that the text is
        // inserted there.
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
    // Each mouse move outside the viewport scrolls by one row.
    if (point.y() < 0)
        bar->setValue(bar->value() - 1);
    else if (point.y() > viewport()->height())
        bar->setValue(bar->value() + 1);
    // Worked out after the scrolling, since PositionAt counts from the first row now shown. The
    // anchor is left alone, and this is what makes the drag a selection.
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
    // A double click off a word, or at the end of the text, changes nothing here. The bound must
    // be tested before the byte is read.
    if (at < text.size() && IsWordByte(text[at])) {
        std::size_t from = at;
        while (from > 0 && IsWordByte(text[from - 1]))
            --from;
        // The anchor is set directly and MoveCursor is told to keep it, so the selection runs from
        // the start of the word to its end. In "foo bar", a click at byte 5 walks back to 4.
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
        // What can be done is decided once, before the menu opens, and does not follow later
        // changes of the clipboard.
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
    // The call returns when the menu is closed, so the menu can live on the stack with its
    // actions.
    menu.exec(event->globalPos());
}

void PasteBox::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void PasteBox::dragMoveEvent(QDragMoveEvent* event)
{
    // Qt asks again as the drag moves, so the same test is repeated here to keep the drop allowed.
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void PasteBox::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasText())
        return;
    // The drop point becomes the cursor before the insertion, which takes place at the cursor.
    MoveCursor(PositionAt(event->position().toPoint()), false);
    InsertFromMime(event->mimeData());
    event->acceptProposedAction();
}

}  // namespace qire
