// The station's archive in the main window: every frame the window decodes
// goes to it (ArchiveKeeper), View > History shows it over time, File >
// Sharing sets sharing up and shows its queue, and the queue's counts go to
// the status line while sharing is on.
#include "qire/window/main_window.h"

#include "qire/output/frame_report.h"
#include "qire/sharing/sids_sender.h"
#include "qire/window/archive_keeper.h"
#include "qire/window/control_names.h"
#include "qire/window/history_view.h"
#include "qire/window/listening.h"
#include "qire/window/sharing_panel.h"
#include "qire/window/telemetry_owner.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

namespace qire {

// Has to run after BuildAnalysis, which creates the "ViewMenu" that History is added to; the
// lookup below would otherwise give null. The owner and the listening object must exist by then
// too.
void MainWindow::BuildArchive()
{
    archiveKeeper_ = new ArchiveKeeper(*owner_, this);
    const QString path = ArchiveKeeper::DefaultPath();
    // A failed open does not stop the window: the keeper then has no archive, and its keeping
    // methods return at once.
    if (!archiveKeeper_->Open(path))
        owner_->SetStatus(tr("Frames are not archived: %1: %2")
                              .arg(QDir::toNativeSeparators(path), archiveKeeper_->ErrorText()));
    connect(listening_, &Listening::FramesHeard, archiveKeeper_, &ArchiveKeeper::KeepHeard);
    // Kept is emitted after each commit, even when every frame was already archived, so a count of
    // zero is passed over. The member is tested directly, since calling History() would create the
    // view just to refresh it.
    connect(archiveKeeper_, &ArchiveKeeper::Kept, this, [this](int added) {
        if (added > 0 && history_ && history_->isVisible())
            history_->Show(archiveKeeper_->Archive(), true);  // the span the user looks at stays
    });
    // Connected before StartSharing below, which emits this signal itself once the sender runs; a
    // later connection would miss the first counts. The sender is null after RestartSharing finds
    // sharing switched off.
    connect(archiveKeeper_, &ArchiveKeeper::SharingChanged, this, [this] {
        if (!archiveKeeper_->Sender()) {
            owner_->SetStatus(tr("Sharing is off"));
            return;
        }
        const archive::ShareCounts counts = archiveKeeper_->Sender()->Counts();
        owner_->SetStatus(tr("Sharing: %1 queued, %2 sent, %3 failed")
                                  .arg(counts.Queued)
                                  .arg(counts.Sent)
                                  .arg(counts.Failed));
    });
    // Returns without a signal when sharing is disabled or the archive did not open, so a message
    // about a failed open stays in the status line.
    archiveKeeper_->StartSharing();

    // File > Sharing, before Exit.
    QMenu* file = menuBar()->findChild<QMenu*>(QLatin1String(control::FileMenu));
    auto* sharing = new QAction(tr("&Sharing..."), this);
    sharing->setObjectName(QStringLiteral("FileSharing"));
    connect(sharing, &QAction::triggered, this, [this] {
        SharingPanel& panel = Sharing();
        panel.Load();
        panel.show();
        panel.raise();
        panel.activateWindow();
    });
    QAction* exit = nullptr;
    // If no action matches, exit stays null and insertAction appends at the menu's end. Otherwise
    // Sharing lands between the separator that BuildAnalysis put before Exit and Exit itself.
    for (QAction* action : file->actions()) {
        if (action->objectName() == QLatin1String(control::FileExit))
            exit = action;
    }
    file->insertAction(exit, sharing);

    QMenu* view = menuBar()->findChild<QMenu*>(QStringLiteral("ViewMenu"));
    auto* history = new QAction(tr("&History"), this);
    history->setObjectName(QStringLiteral("ViewHistory"));
    history->setShortcut(QKeySequence(tr("Ctrl+H")));
    connect(history, &QAction::triggered, this, [this] {
        HistoryView& shown = History();
        // Filled at each opening, because the Kept handler skips a hidden view and frames may have
        // been added meanwhile.
        shown.Show(archiveKeeper_->Archive());
        shown.show();
        shown.raise();
        shown.activateWindow();
    });
    view->addAction(history);
}

SharingPanel& MainWindow::Sharing()
{
    // Made on first use and kept for later openings; it holds on to the keeper, so BuildArchive
    // must have run.
    if (!sharing_)
        sharing_ = new SharingPanel(*archiveKeeper_, this);
    return *sharing_;
}

HistoryView& MainWindow::History()
{
    // The connection is made together with the view, once; making it on each call would open
    // several boxes for one click.
    if (!history_) {
        history_ = new HistoryView(owner_->State().ChannelTable, this);
        // A click on a point: that frame's report.
        connect(history_, &HistoryView::FrameChosen, this, [this](const archive::StoredFrame& stored) {
            std::string report;
            AppendFrameReport(report, owner_->State().ChannelTable, archive::ToRecord(stored.Frame), 1, ".");
            const QString title = tr("%1, %2").arg(QString::fromStdString(UtcText(stored.Frame.Utc.value_or(0))),
                                                   QString::fromStdString(stored.Frame.Source));
            QMessageBox box(QMessageBox::Information, title, QString::fromUtf8(report.c_str()), QMessageBox::Ok,
                            history_);
            box.setObjectName(QStringLiteral("HistoryFrame"));
            box.setInformativeText(QString::fromStdString(stored.Frame.Text));
            // Blocks in its own event loop until the user closes the box, which is a local and
            // goes away when the handler returns.
            box.exec();
        });
    }
    return *history_;
}

}  // namespace qire
