// The paste box at the top of the window. Every change of its content (a
// paste, a typed character, a deletion, text from a live decoder) is decoded
// into the load on display, but only from the first line it touches: text
// appended at the end decodes only the last line and the new text, an edit
// elsewhere re-decodes from its line to the end. The separators "HI HI" and
// "HIHI" become line breaks in the box itself, so that the user sees one
// frame to a line and can mend it there.
#pragma once

#include "qire/decoder/frame_store.h"
#include "qire/decoder/load.h"

#include <QPlainTextEdit>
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

private:
    // Notes the part of the document that a change touched.
    void NoteChange(int position, int removed, int added);
    // Replaces every `separator` in `text` (the document's text from
    // position `base`) by a line break, in the document itself so that the
    // user's cursor, selection and scroll position follow the edit. `text`
    // is then the new text.
    void BreakAt(QString& text, int base, const QString& separator);

    TelemetryOwner& owner_;
    qire::Load load_{"temp.txt", FrameStore::Capacity};
    std::vector<int> frameBlocks_;  // the line (block number) of every frame, in order
    int touchedFrom_ = -1;          // document positions touched since the last run
    int touchedTo_ = -1;
    bool decoding_ = false;
};

}  // namespace qire
