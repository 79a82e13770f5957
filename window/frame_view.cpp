/*
 * Shows one telemetry frame at a time in the window's text boxes and writes its text report to a
 * file. The navigator's value is the frame number: a change of it runs OnNavigatorChanged and then
 * ShowFrame, which reads the record from the shared state, fills or clears the boxes and sets the
 * status line. RefreshAfterLoad has to run once the state holds a new load: it enables the
 * navigator, fits its range to the kept frames and shows the frame it stands on.
 */
#include "qire/window/frame_view.h"

#include "qire/decoder/status_words.h"
#include "qire/decoder/value_text.h"
#include "qire/output/frame_report.h"
#include "qire/output/report_file.h"
#include "qire/window/channel_chart.h"
#include "qire/window/file_messages.h"
#include "qire/window/look.h"

#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QStringList>

namespace qire {
namespace {

QString FromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A box too narrow for its text shows the text's start, sign included.
void Put(QLineEdit* box, const QString& text)
{
    box->setText(text);
    box->setCursorPosition(0);
}

QLineEdit* MakeBorderlessBox(QWidget* window, const QString& name, bool readOnly, int left, int top, int width,
                             int height)
{
    auto* box = new QLineEdit(window);
    box->setObjectName(name);
    box->setFrame(false);
    box->setReadOnly(readOnly);
    box->setFont(look::ControlFont());
    look::SetBoxBackground(box, look::FormBackground());
    look::PlaceTwips(box, left, top, width, height);
    return box;
}

}  // namespace

FrameView::FrameView(QWidget* window, TelemetryState& state, const TelemetryGroups& groups, ChannelChart& chart)
    : QObject(window), window_(window), state_(state), groups_(groups), chart_(chart)
{
    statusLine_ = MakeBorderlessBox(window, QStringLiteral("Text7"), false, 720, 9120, 7935, 255);
    positionBox_ = MakeBorderlessBox(window, QStringLiteral("Text2"), true, 8640, 9120, 735, 285);

    navigator_ = new QScrollBar(Qt::Horizontal, window);
    navigator_->setObjectName(QStringLiteral("HScroll1"));
    navigator_->setRange(1, 1);
    navigator_->setValue(1);
    navigator_->setSingleStep(1);
    navigator_->setPageStep(1);
    navigator_->setEnabled(false);
    look::PlaceTwips(navigator_, 9480, 9120, 1215, 375);
    // Connected last: setRange above moves the scroll bar from its default 0 to 1, and with the
    // connection in place that change would already run ShowFrame.
    connect(navigator_, &QScrollBar::valueChanged, this, &FrameView::OnNavigatorChanged);
}

QString FrameView::PositionText() const
{
    // The total is the number of frames found; after a load beyond the store's capacity it is
    // larger than the highest number the navigator can reach.
    return QStringLiteral("#%1 / %2").arg(navigator_->value()).arg(state_.FrameCount);
}

void FrameView::OnNavigatorChanged(int value)
{
    positionBox_->setText(PositionText());
    if (value > 0)
        ShowFrame(value);
}

// The number is checked against the kept count before the store is read, so the store is asked
// only for frames from 1 up to that count. When there is nothing to show, the boxes are emptied,
// the status line falls back to the load note and no report is written.
void FrameView::ShowFrame(std::int64_t n)
{
    if (n < 1 || n > state_.KeptFrameCount() || state_.FrameStore(n).State == FrameState::NotInLoad) {
        ClearFrameBoxes();
        SetStatus({}, {});
        return;
    }

    const FrameRecord& record = state_.FrameStore(n);
    const std::string separator = QLocale().decimalPoint().toStdString();
    const std::string report = FrameReportText(state_.ChannelTable, record, n, separator);
    QString frameMessage;
    if (record.Decoded()) {
        FillFrameBoxes(record, separator);
    } else {
        // Nothing of this record may show as telemetry; its one line tells
        // what was received, so that the user can mend it.
        ClearFrameBoxes();
        frameMessage = QString::fromStdString(report).trimmed();
    }
    SetStatus(frameMessage, FileMessage(WriteFileAtomically(state_.ReportPath, report)));
}

void FrameView::FillFrameBoxes(const FrameRecord& record, const std::string& separator)
{
    for (std::size_t c = 0; c < ChannelCount; ++c)
        Put(groups_.ValueBoxes[c], QString::fromStdString(ValueText(record.Value[c], separator)));

    // The loop above has put these two channels in as plain numbers; their boxes are now
    // overwritten with the eight bits, so this has to come after it.
    const std::uint8_t status = StatusByte(record.Value[5]);
    const std::uint8_t fet = StatusByte(record.Value[11]);
    Put(groups_.ValueBoxes[5], QString::fromStdString(ByteToBinary(status)));
    Put(groups_.ValueBoxes[11], QString::fromStdString(ByteToBinary(fet)));

    const auto statusTexts = SatelliteStatusTexts(status);
    for (std::size_t k = 0; k < statusTexts.size(); ++k)
        Put(groups_.SatelliteFlagBoxes[k], FromView(statusTexts[k]));
    const auto fetTexts = FetStatusTexts(fet);
    for (std::size_t k = 0; k < fetTexts.size(); ++k)
        Put(groups_.FetFlagBoxes[k], FromView(fetTexts[k]));

    // The mailbox flag (bit 1) has no box of its own: the digipeater box
    // carries it as a tool tip, while its text stays DIGI ON or DIGI OFF.
    groups_.SatelliteFlagBoxes.back()->setToolTip(MailboxOn(status) ? FromView(MailboxOnText) : QString());
}

void FrameView::ClearFrameBoxes()
{
    for (QLineEdit* box : groups_.ValueBoxes)
        box->clear();
    for (QLineEdit* box : groups_.SatelliteFlagBoxes)
        box->clear();
    for (QLineEdit* box : groups_.FetFlagBoxes)
        box->clear();
    groups_.SatelliteFlagBoxes.back()->setToolTip(QString());
}

void FrameView::SetStatus(const QString& frameMessage, const QString& writeError)
{
    QStringList parts;
    // A frame's own message takes the place of the load note, and a write error follows either.
    // Empty parts are dropped first, so a note "A" with no error reads "A", not "A; ".
    parts << (frameMessage.isEmpty() ? loadNote_ : frameMessage) << writeError;
    parts.removeAll(QString());
    statusLine_->setText(parts.join(QStringLiteral("; ")));
}

void FrameView::ShowCurrentFrame()
{
    ShowFrame(navigator_->value());
}

void FrameView::ShowMessage(const QString& message)
{
    // Leaves loadNote_ as it is, so the next frame shown replaces this message.
    statusLine_->setText(message);
}

void FrameView::SetNavigatorMaximum(std::int64_t maximum)
{
    if (maximum >= 1) {
        // If the old value lies above the new maximum, the scroll bar moves it down and signals
        // the change, so a frame can be shown from inside this call.
        navigator_->setRange(1, static_cast<int>(maximum));
        return;
    }
    // No frame: the maximum 0 lies below the minimum 1, so the navigator
    // spans 0 and 1; a value above 1 moves to the new maximum 0.
    navigator_->setMinimum(0);
    // Done before setMaximum(1), which would otherwise pull a value such as 7 to 1 instead of 0.
    if (navigator_->value() > 1)
        navigator_->setValue(0);
    navigator_->setMaximum(1);
}

void FrameView::RefreshAfterLoad(const QString& loadNote)
{
    // Set before the navigator is touched: fitting its range can already show a frame, and
    // SetStatus then reads this note.
    loadNote_ = loadNote;
    if (state_.FrameCount > FrameStore::Capacity) {
        const QString kept = tr("%1 frames found, the first %2 are kept")
                                 .arg(state_.FrameCount)
                                 .arg(FrameStore::Capacity);
        loadNote_ = loadNote_.isEmpty() ? kept : loadNote_ + QStringLiteral("; ") + kept;
    }

    navigator_->setEnabled(true);
    window_->window()->unsetCursor();
    positionBox_->setText(PositionText());
    SetNavigatorMaximum(state_.KeptFrameCount());
    // Called even when the navigator did not move, since the same number may now stand for another
    // frame and no signal would tell.
    ShowFrame(navigator_->value());
    chart_.TurnOnSelector(1);
    chart_.SelectChannel(1);
}

}  // namespace qire
