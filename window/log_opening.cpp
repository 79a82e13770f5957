#include "qire/window/log_opening.h"

#include "qire/loading/log_loading.h"
#include "qire/window/file_messages.h"
#include "qire/window/frame_view.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QScopeGuard>

namespace qire {

LogOpening::LogOpening(QWidget* window, TelemetryState& state, TelemetryGroups& groups, FrameView& view)
    : QObject(window), window_(window), state_(state), groups_(groups), view_(view)
{
}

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
        state_.LogPath.clear();
        InitChannelTable(state_.ChannelTable);
        ResetChannelLabels(groups_, state_.ChannelTable);
        view_.ShowMessage({});
        return;
    }
    Open(chosen);
}

void LogOpening::Open(const QString& path)
{
    InitChannelTable(state_.ChannelTable);
    ResetChannelLabels(groups_, state_.ChannelTable);
    view_.ShowMessage(QDir::toNativeSeparators(path));
    Load(path);
}

void LogOpening::Load(const QString& path)
{
    QWidget* window = window_->window();
    window->setCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([window] { window->unsetCursor(); });

    const std::string file = QFile::encodeName(path).toStdString();
    const FileResult loaded = LoadLogFile(state_, file);
    if (!loaded) {
        // The store and the count are those of the last good load: show its
        // frame again in the boxes that the label refresh emptied.
        view_.ShowCurrentFrame();
        const QString reason = FileMessage(loaded);
        view_.ShowMessage(reason);
        QMessageBox::warning(window, window->windowTitle(), reason);
        return;
    }
    state_.LogPath = file;
    view_.RefreshAfterLoad(QDir::toNativeSeparators(path));
}

}  // namespace qire
