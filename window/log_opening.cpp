#include "qire/window/log_opening.h"

#include "qire/audio/audio_content.h"
#include "qire/window/file_messages.h"
#include "qire/window/telemetry_owner.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QScopeGuard>

namespace qire {

LogOpening::LogOpening(QWidget* window, TelemetryOwner& owner) : QObject(window), window_(window), owner_(owner) {}

QString LogOpening::ChooseWithDialog(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);  // a typed name need not exist
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = QString::fromLatin1(LogFilterText).split(QStringLiteral(";;"));
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.front());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

void LogOpening::OpenFromMenu()
{
    const QString chosen = chooser_(window_);
    if (chosen.isEmpty()) {
        owner_.CancelOpen();
        return;
    }
    Open(chosen);
}

void LogOpening::Open(const QString& path)
{
    Open(QFile::encodeName(path));
}

bool LogOpening::IsRecording(const QByteArray& nativePath)
{
    // Only a regular file is looked into: opening a fifo would wait for its writer.
    QFile file(QFile::decodeName(nativePath));
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return false;  // the log's road says why it cannot be read
    const QByteArray head = file.read(qint64(audio::ContentProbeSize));
    return audio::LooksLikeAudio(std::span(reinterpret_cast<const unsigned char*>(head.constData()), std::size_t(head.size())));
}

void LogOpening::Open(const QByteArray& nativePath)
{
    if (IsRecording(nativePath)) {
        emit RecordingChosen(nativePath);
        return;
    }
    emit LogChosen();
    QWidget* window = window_->window();
    window->setCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([window] { window->unsetCursor(); });
    if (const FileResult loaded = owner_.OpenLog(nativePath); !loaded)
        QMessageBox::warning(window, window->windowTitle(), FileMessage(loaded));
}

}  // namespace qire
