// The paste box at the top of the window. Every change of its content (a
// paste, a typed character, a deletion) decodes the whole content as one
// load. The separators "HI HI" and "HIHI" become line breaks in the box
// itself, so that the user sees one frame to a line and can mend it there.
#pragma once

#include "qire/decoder/frame_store.h"

#include <QObject>
#include <QString>

QT_BEGIN_NAMESPACE
class QPlainTextEdit;
class QWidget;
QT_END_NAMESPACE

namespace qire {

class FrameView;

class PasteBox : public QObject {
    Q_OBJECT

public:
    PasteBox(QWidget* window, TelemetryState& state, FrameView& view);

    // The change handler of the box: separators to line breaks, then the
    // whole content decoded and shown.
    void DecodePastedText();

private:
    // Replaces every `separator` in `text`, the box's content, by a line
    // break, in the box itself so that the user's cursor, selection and
    // scroll position follow the edit. Returns whether anything changed;
    // `text` is then the new content.
    bool BreakAt(QString& text, const QString& separator);

    TelemetryState& state_;
    FrameView& view_;
    QPlainTextEdit* box_ = nullptr;  // Text8
    bool decoding_ = false;
};

}  // namespace qire
