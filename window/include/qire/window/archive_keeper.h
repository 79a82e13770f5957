// The window's side of the archive: every frame the window decodes goes
// into the station's archive (one SQLite file in the user's data folder):
// the frames of each log opened, and the frames heard from a recording or
// the sound card with their UTC time. Frames typed or pasted by hand are
// not kept (a half-typed line would be). When sharing is on, the frames to
// share are queued and sent from here.
#pragma once

#include "qire/archive/archive.h"
#include "qire/listen/decode_update.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace qire {

namespace sharing {
class SidsSender;
}
class TelemetryOwner;

class ArchiveKeeper : public QObject {
    Q_OBJECT
public:
    explicit ArchiveKeeper(TelemetryOwner& owner, QObject* parent = nullptr);
    ~ArchiveKeeper() override;

    // The archive's file in the user's data folder.
    static QString DefaultPath();
    // Opens (or creates) the archive at `path` instead of the one open;
    // false, with ErrorText(), when it cannot.
    bool Open(const QString& path);
    const QString& ErrorText() const { return error_; }
    archive::Archive* Archive() const { return archive_.get(); }
    const QString& Path() const { return path_; }

    // Starts sharing from the user's settings when they turn it on.
    void StartSharing();
    // The settings changed: sharing stops, and starts again with them when on.
    void RestartSharing();
    sharing::SidsSender* Sender() const { return sender_; }

    // Frames heard from audio (see Listening::FramesHeard).
    void KeepHeard(const std::vector<listen::HeardFrame>& frames, const QString& source,
                   std::optional<UtcMs> start, bool live);

signals:
    // Frames went into the archive (`added` of them new).
    void Kept(int added);
    // The sharing queue's counts changed.
    void SharingChanged();

private:
    void KeepLog();
    void Keep(archive::ArchivedFrame& frame, int& added);

    TelemetryOwner& owner_;
    std::unique_ptr<archive::Archive> archive_;
    sharing::SidsSender* sender_ = nullptr;
    QString path_;
    QString error_;
    QString station_;  // the callsign from the sharing settings, when given
};

}  // namespace qire
