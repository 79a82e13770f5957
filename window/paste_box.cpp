#include "qire/window/paste_box.h"

#include "qire/decoder/frame_builder.h"
#include "qire/window/control_names.h"
#include "qire/window/look.h"
#include "qire/window/telemetry_owner.h"

#include <QMimeData>
#include <QScrollBar>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace qire {
namespace {

// The box's text as the decoder reads it: the line breaks between the
// box's lines (paragraph separators) become line feeds; line separators
// within a line end a line too, as carriage returns, so that counting line
// feeds counts the box's lines; non-breaking spaces become blanks (as
// QTextDocument::toPlainText gives them).
void MakePlain(QString& text)
{
    for (QChar& c : text) {
        switch (c.unicode()) {
        case QChar::ParagraphSeparator:
            c = u'\n';
            break;
        case 0xfdd0:  // beginning of a frame
        case 0xfdd1:  // end of a frame
        case QChar::LineSeparator:
            c = u'\r';
            break;
        case QChar::Nbsp:
            c = u' ';
            break;
        default:
            break;
        }
    }
}

// Every "HI HI", then every "HIHI", becomes a line break. The positions
// replaced by each pass are returned, in the text of that pass.
struct Breaks {
    QList<qsizetype> spaced;  // "HI HI", in the text given
    QList<qsizetype> joined;  // "HIHI", in the text after the first pass
};

// Replaces `size` characters at each of `found` (ascending) by a line break.
void ReplaceAt(QString& text, const QList<qsizetype>& found, qsizetype size)
{
    if (found.isEmpty())
        return;
    QString replaced;
    replaced.reserve(text.size());
    qsizetype from = 0;
    for (qsizetype at : found) {
        replaced += QStringView(text).mid(from, at - from);
        replaced += QLatin1Char('\n');
        from = at + size;
    }
    replaced += QStringView(text).mid(from);
    text = std::move(replaced);
}

QList<qsizetype> Replace(QString& text, QStringView separator)
{
    QList<qsizetype> found;
    for (qsizetype at = text.indexOf(separator); at >= 0; at = text.indexOf(separator, at + separator.size()))
        found.append(at);
    ReplaceAt(text, found, separator.size());
    return found;
}

Breaks BreakText(QString& text)
{
    Breaks breaks;
    breaks.spaced = Replace(text, u"HI HI");
    breaks.joined = Replace(text, u"HIHI");
    return breaks;
}

// Where a position of the text before Replace lies after it: a position
// inside a separator goes to just after its line break.
qsizetype MapThrough(const QList<qsizetype>& found, qsizetype separatorSize, qsizetype position)
{
    qsizetype shift = 0;
    for (qsizetype at : found) {
        if (at >= position)
            break;
        if (position < at + separatorSize)
            return at - shift + 1;
        shift += separatorSize - 1;
    }
    return position - shift;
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
    // One level per edit (availableUndoSteps() counts every inner command).
    connect(document(), &QTextDocument::undoCommandAdded, this, [this] { ++undoLevels_; });
    // The user comes to paste: the box has the keyboard when the window opens.
    setFocus();
}

void PasteBox::insertFromMimeData(const QMimeData* source)
{
    const QString text = source->text();
    // The pasted text's complete lines (after its first line break, up to
    // its last) are lines of their own in the box: their separators become
    // line breaks before they go in. The partial lines at either end join
    // the box's text and are done with it by DecodeChanges.
    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    const qsizetype lastBreak = text.lastIndexOf(QLatin1Char('\n'));
    auto prepared = [&](qsizetype from, qsizetype to) {
        const qsizetype middleFrom = std::max(from, firstBreak + 1);
        const qsizetype middleTo = std::min(to, lastBreak);
        if (firstBreak < 0 || middleTo <= middleFrom)
            return text.mid(from, to - from);
        QString middle = text.mid(middleFrom, middleTo - middleFrom);
        MakePlain(middle);
        BreakText(middle);
        return text.mid(from, middleFrom - from) + middle + text.mid(middleTo, to - middleTo);
    };

    QTextCursor cursor = textCursor();
    auto insert = [&](qsizetype from, qsizetype to) { InsertCut(cursor, prepared(from, to)); };
    // A long line is cut into blocks (CutLongLines) once it is in; until
    // then the block it goes into is not laid out, which for a line of
    // megabytes would take seconds.
    cursor.block().clearLayout();
    if (text.size() <= UndoCharacterBudget) {
        BoundUndoHistory(text.size(), 1);
        cursor.beginEditBlock();
        insert(0, text.size());
        cursor.endEditBlock();
    } else {
        // Too big to be undone: the history starts anew after it. It goes
        // in by pieces of whole lines, each prepared, laid out and let go
        // of before the next, and is decoded once at the end.
        const QScopedValueRollback pasting(pasting_, true);
        document()->setUndoRedoEnabled(false);
        cursor.removeSelectedText();
        constexpr qsizetype Piece = 256 * 1024;
        for (qsizetype from = 0; from < text.size();) {
            qsizetype to = std::min(text.size(), from + Piece);
            if (const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), to); to < text.size() && lineEnd >= 0)
                to = lineEnd + 1;
            else if (lineEnd < 0)
                to = text.size();
            const int first = cursor.blockNumber();
            cursor.block().clearLayout();
            insert(from, to);
            for (QTextBlock block = document()->findBlockByNumber(first);
                 block.isValid() && block.blockNumber() < cursor.blockNumber(); block = block.next())
                block.clearLayout();
            from = to;
        }
        document()->setUndoRedoEnabled(true);
        insertedSinceReset_ = document()->characterCount();
        undoLevels_ = 0;
    }
    setTextCursor(cursor);
    ensureCursorVisible();
    if (touchedFrom_ >= 0)
        DecodeChanges();
}

void PasteBox::AppendDecoded(const QString& text)
{
    if (text.isEmpty())
        return;
    QScrollBar* bar = verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum();
    BoundUndoHistory(text.size(), 1);
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    if (atEnd)
        bar->setValue(bar->maximum());
}

void PasteBox::ClearForDecoding()
{
    if (document()->isEmpty())
        return;
    BoundUndoHistory(0, 1);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.removeSelectedText();
}

void PasteBox::InsertCut(QTextCursor& cursor, const QString& text)
{
    // Whether a line of the text, the first one with what the cursor's
    // block holds before it, is longer than a block holds.
    bool longLine = false;
    for (qsizetype from = 0, lineStart = -cursor.positionInBlock(); !longLine;) {
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), from);
        longLine = (lineEnd < 0 ? text.size() : lineEnd) - lineStart > LongestBlock;
        if (lineEnd < 0)
            break;
        from = lineStart = lineEnd + 1;
    }
    // New blocks take over the format of the block they start in: a line
    // break in a long line's later block must be made a line end.
    if (!longLine && !(Continues(cursor.block()) && text.contains(QLatin1Char('\n')))) {
        cursor.insertText(text);
        return;
    }
    auto newBlock = [&cursor](bool continues) {
        QTextBlockFormat format = cursor.blockFormat();
        if (continues)
            format.setProperty(ContinuesLine, true);
        else
            format.clearProperty(ContinuesLine);
        cursor.insertBlock(format);
    };
    for (qsizetype from = 0;;) {
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), from);
        const qsizetype to = lineEnd < 0 ? text.size() : lineEnd;
        while (from < to) {
            const qsizetype room = LongestBlock - cursor.positionInBlock();
            if (to - from <= room) {
                cursor.insertText(text.mid(from, to - from));
                break;
            }
            qsizetype cut = from + std::max<qsizetype>(room, 0);
            if (cut > from && text.at(cut).isLowSurrogate())
                --cut;  // never between the halves of a surrogate pair
            if (cut > from)
                cursor.insertText(text.mid(from, cut - from));
            newBlock(true);
            from = cut;
        }
        if (lineEnd < 0)
            break;
        newBlock(false);
        from = lineEnd + 1;
    }
}

bool PasteBox::Continues(const QTextBlock& block)
{
    return block.blockFormat().boolProperty(ContinuesLine);
}

void PasteBox::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || event->modifiers() != Qt::NoModifier || isReadOnly() || !Continues(textCursor().block())) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    QTextCursor cursor = textCursor();
    QTextBlockFormat ends = cursor.blockFormat();
    ends.clearProperty(ContinuesLine);
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    cursor.insertBlock(ends);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

QMimeData* PasteBox::createMimeDataFromSelection() const
{
    const QTextCursor selection = textCursor();
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    QString text;
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        if (block.position() > start && !Continues(block))
            text += QLatin1Char('\n');
        const int from = std::max(start, block.position());
        const int to = std::min(end, block.position() + block.length() - 1);
        text += block.text().mid(from - block.position(), to - from);
    }
    // As QTextDocument gives plain text: line separators are line breaks,
    // non-breaking spaces blanks.
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

void PasteBox::BoundUndoHistory(qsizetype incoming, int stepsComing)
{
    QTextDocument* doc = document();
    const qsizetype held = insertedSinceReset_ - doc->characterCount();
    if (undoLevels_ + stepsComing <= MaxUndoSteps && held + incoming <= UndoCharacterBudget)
        return;
    // Qt drops the history, and the text it held, only with undo switched off.
    doc->setUndoRedoEnabled(false);
    doc->setUndoRedoEnabled(true);
    insertedSinceReset_ = doc->characterCount();
    undoLevels_ = 0;
}

void PasteBox::NoteChange(int position, int removed, int added)
{
    insertedSinceReset_ += added;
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
    // the content they leave, so a nested run would only repeat it. A big
    // paste is decoded once all of it is in.
    if (decoding_ || pasting_)
        return;
    const QScopedValueRollback guard(decoding_, true);

    QTextDocument* doc = document();
    const int last = doc->characterCount() - 1;  // the document's own closing separator is not text
    const int from = std::clamp(touchedFrom_ < 0 ? last : touchedFrom_, 0, last);
    const int to = std::clamp(touchedTo_ < 0 ? last : touchedTo_, from, last);
    touchedFrom_ = touchedTo_ = -1;

    // Separators lie within one line, and the untouched lines have none
    // left: only the touched lines are searched.
    const int firstLine = doc->findBlock(from).blockNumber();
    const int lastLine = doc->findBlock(to).blockNumber();
    const int blocks = doc->blockCount();
    BreakSeparators(firstLine, lastLine);
    CutLongLines(firstLine, lastLine + doc->blockCount() - blocks);

    // The frames of the lines before the first touched one stay; the rest
    // of the box is decoded again, numbered on from them. A line held in
    // several blocks is decoded from its first.
    QTextBlock first = doc->findBlockByNumber(firstLine);
    while (Continues(first) && first.previous().isValid())
        first = first.previous();
    int line = first.blockNumber();
    const auto kept = std::lower_bound(frameBlocks_.begin(), frameBlocks_.end(), line) - frameBlocks_.begin();
    frameBlocks_.resize(static_cast<std::size_t>(kept));
    load_.DropFrom(kept + 1);

    // Line by line, so that a big box is never copied whole. A line
    // separator inside a line is a carriage return (MakePlain): it ends a
    // frame without starting a new line of the box.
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
        // Every line of the box ends here, so its frames are complete; a
        // block that goes on with the line is no line end.
        if (block.next().isValid() && !Continues(block.next()))
            builder.Feed("\n", add);
    }
    builder.Finish(add);
    owner_.ShowPastedLoad(load_, kept + 1);
    // A typed edit may have taken the history past its bounds.
    BoundUndoHistory(0, 0);
}

void PasteBox::CutLongLines(int firstLine, int lastLine)
{
    QTextDocument* doc = document();
    std::vector<int> cuts;  // document positions, ascending
    for (QTextBlock block = doc->findBlockByNumber(firstLine); block.isValid() && block.blockNumber() <= lastLine;
         block = block.next()) {
        const int length = block.length() - 1;
        if (length <= LongestBlock)
            continue;
        // Its layout is let go of, so that no cut lays the rest out again.
        block.clearLayout();
        for (int at = LongestBlock; at < length; at += LongestBlock) {
            int cut = block.position() + at;
            if (doc->characterAt(cut).isLowSurrogate())
                --cut;  // never between the halves of a surrogate pair
            cuts.push_back(cut);
        }
    }
    if (cuts.empty())
        return;
    // From the last cut back, so that the positions stay valid; the user's
    // cursor moves with the text.
    QTextCursor cursor(doc);
    cursor.joinPreviousEditBlock();
    for (auto at = cuts.crbegin(); at != cuts.crend(); ++at) {
        cursor.setPosition(*at);
        QTextBlockFormat continues = cursor.blockFormat();
        continues.setProperty(ContinuesLine, true);
        cursor.insertBlock(continues);
    }
    cursor.endEditBlock();
}

void PasteBox::BreakSeparators(int firstLine, int lastLine)
{
    // The lines that hold a separator, as they are and as they become.
    struct Changed {
        int position;  // in the document
        qsizetype oldSize;
        QString text;  // the new text
        Breaks breaks;
    };
    std::vector<Changed> changed;
    QTextDocument* doc = document();
    for (QTextBlock block = doc->findBlockByNumber(firstLine); block.isValid() && block.blockNumber() <= lastLine;
         block = block.next()) {
        QString text = block.text();
        QString plain = text;
        MakePlain(plain);
        const qsizetype oldSize = text.size();
        Breaks breaks = BreakText(plain);
        if (breaks.spaced.isEmpty() && breaks.joined.isEmpty())
            continue;
        // The same places in the box's own characters (the plain text has
        // one character for each of them).
        ReplaceAt(text, breaks.spaced, 5);
        ReplaceAt(text, breaks.joined, 4);
        changed.push_back({block.position(), oldSize, std::move(text), std::move(breaks)});
    }
    if (changed.empty())
        return;  // unchanged: the box is left alone

    // The user's cursor and selection stay on the same text.
    QTextCursor user = textCursor();
    auto map = [&](int position) {
        qsizetype shift = 0;
        for (const Changed& line : changed) {
            if (position < line.position)
                break;
            if (position <= line.position + line.oldSize) {
                const qsizetype inLine =
                    MapThrough(line.breaks.joined, 4, MapThrough(line.breaks.spaced, 5, position - line.position));
                return static_cast<int>(line.position - shift + inLine);
            }
            shift += line.oldSize - line.text.size();
        }
        return static_cast<int>(position - shift);
    };
    const int anchor = map(user.anchor());
    const int position = map(user.position());

    // Each line is one edit, all joined to the edit that brought the
    // separators: one undo takes back both, and what it brings back holds
    // no separator. From the last line back, so that the positions stay valid.
    QTextCursor cursor(doc);
    cursor.joinPreviousEditBlock();
    for (auto line = changed.crbegin(); line != changed.crend(); ++line) {
        cursor.setPosition(line->position);
        cursor.setPosition(line->position + static_cast<int>(line->oldSize), QTextCursor::KeepAnchor);
        cursor.insertText(line->text);
    }
    cursor.endEditBlock();

    user.setPosition(anchor);
    user.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(user);
}

}  // namespace qire
