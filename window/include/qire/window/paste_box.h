// The paste box at the top of the window. Every change of its content (a
// paste, a typed character, a deletion, text from a live decoder) is decoded
// into the load on display, but only from the first line it touches: text
// appended at the end decodes only the last line and the new text, an edit
// elsewhere re-decodes from its line to the end. The separators "HI HI" and
// "HIHI" become line breaks in the box itself, so that the user sees one
// frame to a line and can mend it there. That replacement is part of the
// edit that caused it: one undo takes back a paste and its line breaks.
// The undo history is bounded (MaxUndoSteps, UndoCharacterBudget).
#pragma once

#include "qire/decoder/frame_store.h"
#include "qire/decoder/load.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextFormat>
#include <QString>

#include <vector>

namespace qire {

class TelemetryOwner;

class PasteBox : public QPlainTextEdit {
    Q_OBJECT

public:
    PasteBox(QWidget* parent, TelemetryOwner& owner);

    // The change handler: separators to line breaks in the lines touched
    // since the last run, then the content decoded from the first of them
    // and handed to the owner.
    void DecodeChanges();

    // Text from the audio decoder, added at the end as it comes (the
    // user's cursor stays where it is; the view follows the end when it
    // was there). Each addition is decoded like any other change.
    void AppendDecoded(const QString& text);
    // Empties the box for a new recording or listening, as one edit that
    // can be undone.
    void ClearForDecoding();

    // The undo history keeps at most this many steps, and the text that it
    // holds beyond the box's content (text pasted over or deleted) stays
    // under this many characters. Past either, the history starts anew:
    // before a paste that would go past it (the paste itself can be undone),
    // or after a typed edit. A paste bigger than the budget cannot be
    // undone: the history starts anew after it.
    static constexpr int MaxUndoSteps = 100;
    static constexpr qsizetype UndoCharacterBudget = 8 * 1024 * 1024;

    // A line of the box longer than this many characters is held as several
    // blocks of the document, the later ones marked as going on with the
    // line (ContinuesLine); decoding reads them as the one line they are.
    // Qt lays out and shapes a whole block again at every key press in it:
    // for a line of megabytes that took seconds a key. The mark is a
    // property of the block's format, so that undo and redo keep it.
    static constexpr int LongestBlock = 32 * 1024;
    static constexpr int ContinuesLine = QTextFormat::UserProperty + 1;
    // Whether `block` goes on with the line of the block before it.
    static bool Continues(const QTextBlock& block);

protected:
    // A paste: its complete lines get their line breaks before they go in,
    // so that a big paste is one edit, not one per separator.
    void insertFromMimeData(const QMimeData* source) override;
    // A copy or drag takes a long line as the one line it is, without the
    // cuts between its blocks.
    QMimeData* createMimeDataFromSelection() const override;
    // Enter ends a line, also within a long line's later block (whose
    // format a new block would otherwise take over).
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Notes the part of the document that a change touched.
    void NoteChange(int position, int removed, int added);
    // Replaces the separators in lines firstLine to lastLine (block
    // numbers) by line breaks: each changed line as one edit, all joined to
    // the edit that caused them, the user's cursor and selection kept on
    // the same text.
    void BreakSeparators(int firstLine, int lastLine);
    // Cuts the blocks firstLine to lastLine that are longer than
    // LongestBlock into blocks that continue the line, joined to the edit
    // that made them long.
    void CutLongLines(int firstLine, int lastLine);
    // Inserts `text` at `cursor`, its lines longer than a block holds cut
    // into blocks that continue them, so that no long block is laid out.
    static void InsertCut(QTextCursor& cursor, const QString& text);
    // Starts the undo history anew when, with an edit of `incoming`
    // characters and `stepsComing` steps still to come, it would go past its bounds.
    void BoundUndoHistory(qsizetype incoming, int stepsComing);

    TelemetryOwner& owner_;
    qire::Load load_{"temp.txt", FrameStore::Capacity};
    std::vector<int> frameBlocks_;  // the line (block number) of every frame, in order
    int touchedFrom_ = -1;          // document positions touched since the last run
    int touchedTo_ = -1;
    bool decoding_ = false;
    bool pasting_ = false;  // a big paste is going in by pieces
    qsizetype insertedSinceReset_ = 0;
    int undoLevels_ = 0;  // undo levels added since the history began  // characters put into the document since the history began
};

}  // namespace qire
