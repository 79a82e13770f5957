/*
 * Offers the run's frames to a SidsSender working on the archive's queue, then runs the Qt event
 * loop by hand until nothing more can go now. The settings are checked before the archive is
 * opened, so a run with sharing off does not touch it. The closing message comes from the
 * archive's counts before and after.
 */
#include "qire/cli/share_run.h"

#include "qire/archive/archive.h"
#include "qire/cli/decode_run.h"
#include "qire/sharing/share_settings.h"
#include "qire/sharing/sids_sender.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSettings>

#include <memory>

#ifndef QIRE_VERSION
#define QIRE_VERSION "unknown"
#endif

namespace qire::cli {

int ShareFrames(const std::string& archivePath, const std::vector<std::int64_t>& frameIds, ByteSink& error)
{
    // Declared before everything else that uses Qt, so that it is destroyed last. An application
    // object that exists already is used as it is, since Qt allows only one.
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance()) {
        // QCoreApplication keeps references to argc and argv, so they must outlive it.
        static int argc = 1;
        static char name[] = "qire-decode";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QSettings settings = sharing::UserSettings();
    const sharing::ShareSettings share = sharing::ReadShareSettings(settings);
    const std::string where = settings.fileName().toStdString();
    if (!share.Enabled) {
        (void)error.Write("qire-decode: sharing is off (" + where + ", [sharing] enabled): nothing sent\n");
        return ExitOk;
    }
    if (!share.Complete()) {
        (void)error.Write("qire-decode: sharing needs a callsign, norad_id and server in " + where +
                          ": nothing sent\n");
        return ExitFailure;
    }
    archive::OpenError opened{};
    const std::unique_ptr<archive::Archive> archive = archive::Archive::Open(archivePath, opened);
    if (!archive) {
        (void)error.Write("qire-decode: archive '" + archivePath + "': cannot open it to share\n");
        return ExitFailure;
    }
    // Taken before any frame is offered: with 40 sent before and 43 after, the message says 3.
    // Queued is reported as it stands, earlier runs' frames included.
    const archive::ShareCounts before = archive->CountShares();
    sharing::SidsSender sender(*archive, share, QIRE_VERSION);
    for (const std::int64_t id : frameIds) {
        if (const std::optional<archive::StoredFrame> stored = archive->FrameById(id))
            sender.Offer(id, stored->Frame);
    }
    sender.Start();
    // Until nothing more can go now: the queue empty, or only frames put off.
    QElapsedTimer idle;
    // The loop ends only after more than 200 ms in which the sender was not busy and no frame was
    // due. Frames put off to a later time are not due and do not hold it up.
    idle.start();
    for (;;) {
        // No exec() runs here, so Qt's timers and network replies are handled only by this call.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (sender.Busy() || !archive->DueShares(QDateTime::currentMSecsSinceEpoch(), 1).empty())
            idle.restart();
        else if (idle.elapsed() > 200)
            break;
    }
    sender.Stop();
    const archive::ShareCounts after = archive->CountShares();
    (void)error.Write("qire-decode: shared " + std::to_string(after.Sent - before.Sent) + " frames, " +
                      std::to_string(after.Queued) + " wait for a later try, " +
                      std::to_string(after.Failed - before.Failed) + " refused by the server" +
                      (sender.LastProblem().isEmpty() ? std::string()
                                                      : " (last: " + sender.LastProblem().toStdString() + ")") +
                      "\n");
    // Refused or waiting frames do not change the exit status; they appear only in the message.
    return ExitOk;
}

}  // namespace qire::cli
