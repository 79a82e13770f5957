/*
 * Presents the paste box to assistive technology as an editable text of several lines. Qt's text
 * interface counts offsets in UTF-16 units while the box counts positions in UTF-8 bytes, so
 * CharacterOffset and BytePosition stand between the two wherever a cursor, selection, point or
 * edit crosses over. The object keeps no copy of the text or the cursor: it asks the box again at
 * each call, and a conversion decodes or encodes the text before the offset.
 */
#include "qire/window/paste_box_accessible.h"

#include "qire/window/paste_box.h"

#include <QScrollBar>

#include <algorithm>

namespace qire {

PasteBoxAccessible::PasteBoxAccessible(PasteBox* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

void PasteBoxAccessible::Install()
{
    // Qt offers objects of other kinds to this factory too. Returning null leaves such an object
    // to another factory, and the cast must succeed before a PasteBoxAccessible may be built on
    // it.
    QAccessible::installFactory([](const QString& className, QObject* object) -> QAccessibleInterface* {
        auto* box = qobject_cast<PasteBox*>(object);
        if (box == nullptr || className != QLatin1String(PasteBox::staticMetaObject.className()))
            return nullptr;
        return new PasteBoxAccessible(box);
    });
}

PasteBox* PasteBoxAccessible::Box() const
{
    return static_cast<PasteBox*>(widget());
}

int PasteBoxAccessible::CharacterOffset(const PasteBox& box, std::size_t position)
{
    // For the content "aéb", 4 bytes long, position 3 gives the prefix "aé" and so offset 2. A
    // position past the end counts the whole content, since substr cuts the length to what is
    // there.
    const std::string_view bytes = box.Content().substr(0, position);
    return static_cast<int>(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).size());
}

std::size_t PasteBoxAccessible::BytePosition(int offset) const
{
    // A negative offset is raised to 0 first, because text() reads a negative end as "up to the
    // end". With "aéb", offset 2 gives the prefix "aé", which is 3 bytes.
    const QString prefix = text(0, std::max(offset, 0));
    return std::min(static_cast<std::size_t>(prefix.toUtf8().size()), Box()->ContentBytes());
}

QAccessible::State PasteBoxAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

QString PasteBoxAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return Box()->toPlainText();
    return QAccessibleWidget::text(t);
}

void* PasteBoxAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The result is an untyped pointer, so the cast to the exact interface has to happen here:
    // each base class can lie at its own address within the object.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

void PasteBoxAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    const PasteBox* box = Box();
    // There is at most one selection, with index 0. For another index, or with nothing selected,
    // both offsets stay 0. The cursor may lie before the anchor, so the ends are put in order
    // below.
    if (selectionIndex != 0 || box->Anchor() == box->Position())
        return;
    *startOffset = CharacterOffset(*box, std::min(box->Anchor(), box->Position()));
    *endOffset = CharacterOffset(*box, std::max(box->Anchor(), box->Position()));
}

int PasteBoxAccessible::selectionCount() const
{
    return Box()->Anchor() == Box()->Position() ? 0 : 1;
}

void PasteBoxAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void PasteBoxAccessible::removeSelection(int selectionIndex)
{
    // Both ends go to the cursor, so the selection collapses without moving the cursor.
    if (selectionIndex == 0)
        Box()->SetCursor(Box()->Position(), Box()->Position());
}

void PasteBoxAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        Box()->SetCursor(BytePosition(startOffset), BytePosition(endOffset));
}

int PasteBoxAccessible::cursorPosition() const
{
    return CharacterOffset(*Box(), Box()->Position());
}

void PasteBoxAccessible::setCursorPosition(int position)
{
    const std::size_t at = BytePosition(position);
    Box()->SetCursor(at, at);
}

QString PasteBoxAccessible::text(int startOffset, int endOffset) const
{
    const QString all = Box()->toPlainText();
    const qsizetype from = std::clamp<qsizetype>(startOffset, 0, all.size());
    // The lower bound is the start already clamped, so a reversed range is empty: text(5, 2) on 10
    // characters gives 5 to 5.
    const qsizetype to = endOffset < 0 ? all.size() : std::clamp<qsizetype>(endOffset, from, all.size());
    return all.mid(from, to - from);
}

int PasteBoxAccessible::characterCount() const
{
    return CharacterOffset(*Box(), Box()->ContentBytes());
}

QRect PasteBoxAccessible::characterRect(int offset) const
{
    const QRect inView = Box()->CharacterRect(BytePosition(offset));
    // The box answers in viewport coordinates, but accessibility clients expect screen
    // coordinates.
    return QRect(Box()->viewport()->mapToGlobal(inView.topLeft()), inView.size());
}

int PasteBoxAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint inView = Box()->viewport()->mapFromGlobal(point);
    if (!Box()->viewport()->rect().contains(inView))
        return -1;
    return CharacterOffset(*Box(), Box()->PositionAtPoint(inView));
}

void PasteBoxAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    Box()->SetCursor(BytePosition(startIndex), BytePosition(endIndex));
}

QString PasteBoxAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = offset;
    return {};
}

void PasteBoxAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, {});
}

void PasteBoxAccessible::insertText(int offset, const QString& text)
{
    replaceText(offset, offset, text);
}

void PasteBoxAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    // Both offsets are converted before the call, while the content is still the one that the
    // caller's offsets refer to. Insertions and deletions come through here as well, with an empty
    // range or an empty text.
    Box()->ReplaceRange(BytePosition(startOffset), BytePosition(endOffset), text);
}

}  // namespace qire
