/*
 * Asks the user when a recording began and returns the answer in milliseconds since 1970 UTC, or
 * nothing if it is unknown. The time offered is the file's last write less the recording's length,
 * on the footing that the file was last written when the recording ended.
 */
#include "qire/window/start_time_prompt.h"

#include <QDateTime>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qire {

namespace {

UtcMs SuggestedStart(const QString& path, double seconds)
{
    const QDateTime written = QFileInfo(path).lastModified();
    // Without a valid file time, as for a missing file, the present moment counts as the end.
    const UtcMs end = written.isValid() ? written.toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
    // A negative length counts as zero, and so does NaN, because std::max returns its first
    // argument when the comparison fails. A length of 2.5 seconds takes off 2500 ms.
    return end - static_cast<UtcMs>(std::llround(std::max(0.0, seconds) * 1000.0));
}

}  // namespace

std::optional<UtcMs> AskRecordingStart(QWidget* parent, const QString& path, double seconds)
{
    const UtcMs suggested = SuggestedStart(path, seconds);
    // The dialog lives on the stack and deletes its child widgets on return, so none is deleted by
    // hand.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("StartTimePrompt"));
    dialog.setWindowTitle(QObject::tr("Start of the recording"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QLabel(QObject::tr("Neither the metadata nor the name of %1 says when it started.\n"
                                        "When did it start (UTC)? With \"Unknown\" its frames have no UTC time.")
                                .arg(QFileInfo(path).fileName()),
                            &dialog);
    text->setWordWrap(true);
    text->setMinimumWidth(text->fontMetrics().averageCharWidth() * 60);  // two lines, not five
    layout->addWidget(text);
    auto* start = new QDateTimeEdit(&dialog);
    start->setObjectName(QStringLiteral("StartTime"));
    start->setTimeSpec(Qt::UTC);
    start->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"));
    start->setCalendarPopup(true);
    // The field shows whole seconds, so the milliseconds are cut off: 5432 becomes 5000. Otherwise
    // the result would carry a part the user never saw.
    start->setDateTime(QDateTime::fromMSecsSinceEpoch(suggested - suggested % 1000, Qt::UTC));
    start->setToolTip(QObject::tr("Offered: when the file was last written, less the recording's length"));
    layout->addWidget(start);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("StartTimeOk"));
    // The reject role sends this button the same way as Escape or closing the window: exec does
    // not return Accepted and the caller gets no time.
    QPushButton* unknown = buttons->addButton(QObject::tr("Unknown"), QDialogButtonBox::RejectRole);
    unknown->setObjectName(QStringLiteral("StartTimeUnknown"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    start->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return start->dateTime().toMSecsSinceEpoch();
}

}  // namespace qire
