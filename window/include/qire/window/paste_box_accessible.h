// What screen readers and other assistive tools see of the paste box: an
// editable multi-line text with its cursor and selection, read and changed
// through the box itself. Offsets here are in UTF-16 characters, as the
// accessibility interfaces count them; the box counts UTF-8 bytes.
#pragma once

#include <QAccessibleWidget>

namespace qire {

class PasteBox;

class PasteBoxAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit PasteBoxAccessible(PasteBox* box);

    // Installs the factory that gives every paste box this interface.
    static void Install();
    // Character offset of a byte position of `box`'s content.
    static int CharacterOffset(const PasteBox& box, std::size_t position);

    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    PasteBox* Box() const;
    std::size_t BytePosition(int offset) const;
};

}  // namespace qire
