/*
 * Writes the loaded frames as CSV, one row for each. ExportFromMenu proposes a name and passes the
 * chosen path to Export, which builds the whole text in memory before it touches the disk, so a
 * long load needs room for all its rows at once. The outcome goes to the owner's status, a failure
 * also to a message box, and Export returns it to its caller.
 */
#include "qire/window/csv_export.h"

#include "qire/output/csv_writer.h"
#include "qire/output/report_file.h"
#include "qire/window/file_messages.h"
#include "qire/window/telemetry_owner.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace qire {

CsvExport::CsvExport(QWidget* window, TelemetryOwner& owner) : QObject(window), window_(window), owner_(owner)
{
    chooser_ = [](QWidget* parent, const QString& suggested) {
        return QFileDialog::getSaveFileName(parent, tr("Export CSV"), suggested, tr("CSV files (*.csv);;All files (*)"));
    };
}

QString CsvExport::SuggestedName() const
{
    const std::string& log = owner_.State().LogPath;
    // With run.2.log open the proposal is run.2.csv in the log's own folder; without a log it is
    // frames.csv, relative to the working directory.
    const QFileInfo info(log.empty() ? QStringLiteral("frames") : QFile::decodeName(log.c_str()));
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".csv"));
}

void CsvExport::ExportFromMenu()
{
    const QString chosen = chooser_(window_->window(), SuggestedName());
    if (!chosen.isEmpty())
        Export(chosen);
}

FileResult CsvExport::Export(const QString& path)
{
    // The file column says where the frames came from, as qire-decode
    // would for the same log or recording: its name as it was opened. A
    // frame heard in a recording has where and when it was heard.
    const std::string& file = owner_.State().LogPath;
    CsvWriter writer(owner_.State().ChannelTable);
    std::string csv;
    writer.Begin(csv);
    for (const Frame& frame : owner_.Load().Frames()) {
        // The origin can be null: the row then carries a null pointer for where the frame was
        // heard and no UTC time.
        const FrameOrigin* origin = owner_.Origin(frame.Number);
        writer.Write(csv, FrameRow{file, frame.Number, frame.Record, origin ? &origin->Heard : nullptr,
                                   origin ? origin->Utc : std::nullopt});
    }
    const FileResult written = WriteFileAtomically(QFile::encodeName(path).toStdString(), csv);
    if (!written) {
        const QString reason = FileMessage(written);
        owner_.SetStatus(reason);
        QMessageBox::warning(window_->window(), window_->window()->windowTitle(), reason);
        return written;
    }
    const auto rows = static_cast<qlonglong>(owner_.Load().Frames().size());
    const QString target = QDir::toNativeSeparators(path);
    owner_.SetStatus(rows == 1 ? tr("1 frame written to %1").arg(target)
                               : tr("%1 frames written to %2").arg(rows).arg(target));
    return written;
}

}  // namespace qire
