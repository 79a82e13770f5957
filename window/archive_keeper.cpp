#include "qire/window/archive_keeper.h"

#include "qire/sharing/share_settings.h"
#include "qire/sharing/sids_sender.h"
#include "qire/window/telemetry_owner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>

namespace qire {
namespace {

// A file's name without its folders: the same recording opened from two
// places is one source.
std::string SourceName(const QString& path)
{
    return QFileInfo(path).fileName().toStdString();
}

}  // namespace

ArchiveKeeper::ArchiveKeeper(TelemetryOwner& owner, QObject* parent) : QObject(parent), owner_(owner)
{
    // A log's load ends on display; a pasted load (the box, or audio
    // decoded into it) is kept by KeepHeard or not at all.
    connect(&owner_, &TelemetryOwner::LoadChanged, this, &ArchiveKeeper::KeepLog);
    QSettings settings = sharing::UserSettings();
    station_ = sharing::ReadShareSettings(settings).Callsign;
}

ArchiveKeeper::~ArchiveKeeper()
{
    delete sender_;
}

QString ArchiveKeeper::DefaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("archive.sqlite"));
}

bool ArchiveKeeper::Open(const QString& path)
{
    delete sender_;
    sender_ = nullptr;
    archive_.reset();
    path_ = path;
    QDir().mkpath(QFileInfo(path).absolutePath());
    archive::OpenError error{};
    archive_ = archive::Archive::Open(QFile::encodeName(path).toStdString(), error);
    switch (error) {
    case archive::OpenError::None:
        error_.clear();
        break;
    case archive::OpenError::CannotOpen:
        error_ = tr("cannot open or create it");
        break;
    case archive::OpenError::NotAnArchive:
        error_ = tr("not an archive (not an SQLite file, or a damaged one)");
        break;
    case archive::OpenError::TooNew:
        error_ = tr("written by a newer version of qire");
        break;
    }
    return archive_ != nullptr;
}

void ArchiveKeeper::StartSharing()
{
    if (!archive_ || sender_)
        return;
    QSettings settings = sharing::UserSettings();
    const sharing::ShareSettings share = sharing::ReadShareSettings(settings);
    if (!share.Enabled)
        return;
    sender_ = new sharing::SidsSender(*archive_, share, QCoreApplication::applicationVersion().toLatin1());
    connect(sender_, &sharing::SidsSender::countsChanged, this, &ArchiveKeeper::SharingChanged);
    sender_->Start();
    emit SharingChanged();
}

void ArchiveKeeper::RestartSharing()
{
    delete sender_;
    sender_ = nullptr;
    QSettings settings = sharing::UserSettings();
    station_ = sharing::ReadShareSettings(settings).Callsign;
    StartSharing();
    emit SharingChanged();
}

void ArchiveKeeper::Keep(archive::ArchivedFrame& frame, int& added)
{
    frame.Station = station_.toStdString();
    std::int64_t id = 0;
    const archive::Added result = archive_->Add(frame, &id);
    if (result == archive::Added::New || result == archive::Added::TimeFilled) {
        ++added;
        if (sender_)
            sender_->Offer(id, frame);
    }
}

void ArchiveKeeper::KeepLog()
{
    const TelemetryState& state = owner_.State();
    // A log's frames only: the paste box's (typed, or heard and kept as they came) are not a log.
    if (!archive_ || owner_.PastedOnDisplay() || state.LogPath.empty() || state.LogPath == "temp.txt")
        return;
    int added = 0;
    const std::string source = SourceName(QFile::decodeName(QByteArray::fromStdString(state.LogPath)));
    for (const Frame& f : owner_.Load().Frames()) {
        archive::ArchivedFrame frame = archive::FromRecord(f.Record);
        frame.Source = source;
        frame.Utc = f.Utc;  // the time its line began with, when it did
        Keep(frame, added);
    }
    archive_->Commit();
    emit Kept(added);
}

void ArchiveKeeper::KeepHeard(const std::vector<listen::HeardFrame>& frames, const QString& source,
                              std::optional<UtcMs> start, bool live)
{
    if (!archive_)
        return;
    int added = 0;
    for (const listen::HeardFrame& heard : frames) {
        archive::ArchivedFrame frame = archive::FromRecord(heard.Record);
        frame.Source = live ? tr("live: %1").arg(source).toStdString() : SourceName(source);
        if (start)
            frame.Utc = *start + std::llround(heard.Heard.EndSeconds * 1000.0);
        frame.PitchHz = heard.Heard.PitchHz;
        frame.Wpm = heard.Heard.Wpm;
        frame.SnrDb = heard.Heard.SnrDb;
        Keep(frame, added);
    }
    // Each frame heard is committed as it comes: a crash loses none of them.
    archive_->Commit();
    emit Kept(added);
}

}  // namespace qire
