#include "window/paste_box.h"

#include "input/pasted_text.h"
#include "window/frame_view.h"
#include "window/look.h"

#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextCursor>
#include <QTextDocument>

namespace qire {

PasteBox::PasteBox(QWidget* window, TelemetryState& state, FrameView& view)
    : QObject(window), state_(state), view_(view)
{
    box_ = new QPlainTextEdit(window);
    box_->setObjectName(QStringLiteral("Text8"));
    box_->setFont(look::PasteFont());
    box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    look::SetBoxBackground(box_, look::FormBackground());
    look::PlaceTwips(box_, 120, 0, 10575, 1815);
    connect(box_, &QPlainTextEdit::textChanged, this, &PasteBox::DecodePastedText);
    // The user comes to paste: the box has the keyboard when the window opens.
    box_->setFocus();
}

void PasteBox::DecodePastedText()
{
    // Our own line breaks change the box again; the run in progress decodes
    // the content they leave, so a nested run would only repeat it.
    if (decoding_)
        return;
    const QScopedValueRollback guard(decoding_, true);

    BreakAt(QStringLiteral("HI HI"));
    BreakAt(QStringLiteral("HIHI"));

    state_.ReportPath = "temp.info";
    state_.LogPath = "temp.txt";
    DecodePastedLines(state_, box_->toPlainText().toStdString());
    view_.RefreshAfterLoad();
}

void PasteBox::BreakAt(const QString& separator)
{
    QTextDocument* document = box_->document();
    constexpr auto exact = QTextDocument::FindCaseSensitively;
    QTextCursor found = document->find(separator, 0, exact);
    if (found.isNull())
        return;  // unchanged: the box is left alone

    // One undo step for all replacements. Editing through the document
    // moves every cursor on it, the user's too, by what changed before it.
    QTextCursor block(document);
    block.beginEditBlock();
    while (!found.isNull()) {
        found.insertText(QStringLiteral("\n"));
        found = document->find(separator, found, exact);
    }
    block.endEditBlock();
}

}  // namespace qire
