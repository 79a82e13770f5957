#include "qire/window/paste_box.h"

#include "qire/decoder/load.h"
#include "qire/window/frame_view.h"
#include "qire/window/look.h"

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

    // One copy of the content serves the search and the decoding; the box
    // is edited only where a separator is found, which typing rarely adds.
    QString text = box_->toPlainText();
    BreakAt(text, QStringLiteral("HI HI"));
    BreakAt(text, QStringLiteral("HIHI"));

    state_.ReportPath = "temp.info";
    state_.LogPath = "temp.txt";
    ShowLoadInStore(LoadOfText("temp.txt", text.toStdString(), TextKind::Pasted, FrameStore::Capacity), state_);
    view_.RefreshAfterLoad();
}

bool PasteBox::BreakAt(QString& text, const QString& separator)
{
    // Occurrences left to right, without overlap.
    QList<qsizetype> found;
    for (qsizetype at = text.indexOf(separator); at >= 0; at = text.indexOf(separator, at + separator.size()))
        found.append(at);
    if (found.isEmpty())
        return false;  // unchanged: the box is left alone

    // Replaced from the last one back, so that the positions found stay
    // valid, all in one undo step. Editing through the document moves every
    // cursor on it, the user's too, by what changed before it.
    QTextCursor cursor(box_->document());
    cursor.beginEditBlock();
    for (auto at = found.crbegin(); at != found.crend(); ++at) {
        cursor.setPosition(static_cast<int>(*at));
        cursor.setPosition(static_cast<int>(*at + separator.size()), QTextCursor::KeepAnchor);
        cursor.insertText(QStringLiteral("\n"));
    }
    cursor.endEditBlock();

    // The same replacements in the copy, in one forward pass.
    QString replaced;
    replaced.reserve(text.size());
    qsizetype from = 0;
    for (qsizetype at : found) {
        replaced += QStringView(text).mid(from, at - from);
        replaced += QLatin1Char('\n');
        from = at + separator.size();
    }
    replaced += QStringView(text).mid(from);
    text = std::move(replaced);
    return true;
}

}  // namespace qire
