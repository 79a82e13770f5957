#include "qire/window/paste_box.h"

#include "qire/decoder/frame_builder.h"
#include "qire/window/control_names.h"
#include "qire/window/look.h"
#include "qire/window/telemetry_owner.h"

#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace qire {
namespace {

// The box's text as QTextDocument::toPlainText gives it: paragraph and line
// separators become line feeds, non-breaking spaces blanks.
void MakePlain(QString& text)
{
    for (QChar& c : text) {
        switch (c.unicode()) {
        case 0xfdd0:  // beginning of a frame
        case 0xfdd1:  // end of a frame
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
            c = u'\n';
            break;
        case QChar::Nbsp:
            c = u' ';
            break;
        default:
            break;
        }
    }
}

}  // namespace

PasteBox::PasteBox(QWidget* parent, TelemetryOwner& owner) : QPlainTextEdit(parent), owner_(owner)
{
    setObjectName(QLatin1String(control::PasteBox));
    setFont(look::PasteFont());
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control: a tab is never beacon text, and
    // typed into the box it would decode the box over a loaded log.
    setTabChangesFocus(true);
    look::SetBoxBackground(this, look::FormBackground());
    look::PlaceTwips(this, 120, 0, 10575, 1815);
    connect(document(), &QTextDocument::contentsChange, this, &PasteBox::NoteChange);
    connect(this, &QPlainTextEdit::textChanged, this, &PasteBox::DecodeChanges);
    // The user comes to paste: the box has the keyboard when the window opens.
    setFocus();
}

void PasteBox::NoteChange(int position, int removed, int added)
{
    // Our own line breaks lie within the lines being decoded.
    if (decoding_)
        return;
    if (touchedFrom_ < 0) {
        touchedFrom_ = position;
        touchedTo_ = position + added;
        return;
    }
    // A second change before the run: the end noted so far moves with it.
    if (position <= touchedTo_)
        touchedTo_ = std::max(position, touchedTo_ + added - removed);
    touchedFrom_ = std::min(touchedFrom_, position);
    touchedTo_ = std::max(touchedTo_, position + added);
}

void PasteBox::DecodeChanges()
{
    // Our own line breaks change the box again; the run in progress decodes
    // the content they leave, so a nested run would only repeat it.
    if (decoding_)
        return;
    const QScopedValueRollback guard(decoding_, true);

    QTextDocument* doc = document();
    const int last = doc->characterCount() - 1;  // the document's own closing separator is not text
    const int from = std::clamp(touchedFrom_ < 0 ? last : touchedFrom_, 0, last);
    const int to = std::clamp(touchedTo_ < 0 ? last : touchedTo_, from, last);
    touchedFrom_ = touchedTo_ = -1;

    // Separators lie within one line, and the untouched lines have none
    // left: only the touched lines are searched.
    const QTextBlock firstTouched = doc->findBlock(from);
    const QTextBlock lastTouched = doc->findBlock(to);
    const int start = firstTouched.position();
    const int end = lastTouched.position() + lastTouched.length() - 1;
    QTextCursor range(doc);
    range.setPosition(start);
    range.setPosition(end, QTextCursor::KeepAnchor);
    QString text = range.selectedText();
    MakePlain(text);
    BreakAt(text, start, QStringLiteral("HI HI"));
    BreakAt(text, start, QStringLiteral("HIHI"));

    // The frames of the lines before the first touched one stay; the rest
    // of the box is decoded again, numbered on from them.
    const QTextBlock first = doc->findBlock(start);
    int line = first.blockNumber();
    const auto kept = std::lower_bound(frameBlocks_.begin(), frameBlocks_.end(), line) - frameBlocks_.begin();
    frameBlocks_.resize(static_cast<std::size_t>(kept));
    load_.DropFrom(kept + 1);
    FrameBuilder builder(TextKind::Pasted, kept + 1);
    auto add = [&](const Frame& frame) {
        load_.Add(frame);
        frameBlocks_.push_back(line);
    };
    for (QTextBlock block = first; block.isValid(); block = block.next(), ++line) {
        QString lineText = block.text();
        MakePlain(lineText);
        const QByteArray bytes = lineText.toUtf8();
        builder.Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), add);
        // Every line of the box ends here, so its frames are complete.
        if (block.next().isValid())
            builder.Feed("\n", add);
    }
    builder.Finish(add);
    owner_.ShowPastedLoad(load_, kept + 1);
}

void PasteBox::BreakAt(QString& text, int base, const QString& separator)
{
    // Occurrences left to right, without overlap.
    QList<qsizetype> found;
    for (qsizetype at = text.indexOf(separator); at >= 0; at = text.indexOf(separator, at + separator.size()))
        found.append(at);
    if (found.isEmpty())
        return;  // unchanged: the box is left alone

    // Replaced from the last one back, so that the positions found stay
    // valid, all in one undo step. Editing through the document moves every
    // cursor on it, the user's too, by what changed before it.
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (auto at = found.crbegin(); at != found.crend(); ++at) {
        cursor.setPosition(base + static_cast<int>(*at));
        cursor.setPosition(base + static_cast<int>(*at + separator.size()), QTextCursor::KeepAnchor);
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
}

}  // namespace qire
