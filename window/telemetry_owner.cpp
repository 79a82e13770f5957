#include "qire/window/telemetry_owner.h"

#include "qire/loading/log_loading.h"
#include "qire/loading/report_writing.h"
#include "qire/output/frame_report.h"
#include "qire/output/report_file.h"
#include "qire/reception/receiver.h"
#include "qire/window/file_messages.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace qire {

TelemetryOwner::TelemetryOwner(TelemetryState& state, QObject* parent) : QObject(parent), state_(state) {}

const FrameRecord* TelemetryOwner::ShownRecord() const
{
    return shown_;
}

void TelemetryOwner::SetStartUpPaths(std::string imagePath, std::string configPath)
{
    state_.ImagePath = std::move(imagePath);
    state_.ConfigPath = std::move(configPath);
}

void TelemetryOwner::ResetChannels()
{
    InitChannelTable(state_.ChannelTable);
    emit ChannelsReset();
}

void TelemetryOwner::CancelOpen()
{
    state_.LogPath.clear();
    ResetChannels();
    SetStatus({});
}

void TelemetryOwner::BeginLog(const QByteArray& nativePath)
{
    ResetChannels();
    SetStatus(NativePath(nativePath.toStdString()));
}

void TelemetryOwner::CancelLog(const QByteArray& nativePath)
{
    // The boxes that the channel reset emptied show the frame again.
    ShowFrame(current_);
    const QString cancelled = tr("Loading cancelled: %1").arg(NativePath(nativePath.toStdString()));
    SetStatus(status_.isEmpty() ? cancelled : cancelled + QStringLiteral("; ") + status_);
}

FileResult TelemetryOwner::EndLog(const QByteArray& nativePath, const LogLoadResult& loaded, qire::Load&& load)
{
    const std::string file = nativePath.toStdString();
    const QString path = NativePath(file);
    if (!loaded) {
        // The load on display is the last good one: show its frame again in
        // the boxes that the channel reset emptied.
        ShowFrame(current_);
        SetStatus(FileMessage(loaded.Log));
        return loaded.Log;
    }
    log_ = std::move(load);
    ShowLoadInStore(log_, state_);
    // The paste box empties for the log (LogShown): its frames go too.
    pasted_.Clear();
    pastedOnDisplay_ = false;
    audio_ = false;
    heardShown_ = false;
    audioPath_.clear();
    origins_.clear();
    state_.LogPath = file;
    state_.ReportPath = ReportPathFor(file);
    // One load at a time: what an earlier recording or listening said
    // is not this log's.
    sourceNote_.clear();
    emit LogShown();
    // A report that could not be written is said by showing the frame,
    // which tries again.
    FinishLoad(path);
    return loaded.Log;
}

void TelemetryOwner::ShowPastedLines(std::size_t firstChanged, std::size_t lineCount, const LineLoad::LineAt& line)
{
    const std::int64_t keptBefore = pastedOnDisplay_ ? state_.KeptFrameCount() : -1;
    // The store shows another load: the box's text is shown whole.
    if (!pastedOnDisplay_)
        firstChanged = 0;
    const std::int64_t changedFrom = pasted_.Update(firstChanged, lineCount, line);
    pastedOnDisplay_ = true;
    log_ = qire::Load({}, FrameStore::Capacity);
    ShowLoadInStore(pasted_.Load(), state_, changedFrom);
    state_.ReportPath = "temp.info";
    FollowHeardFrames();
    FinishLoad({}, keptBefore);
}

void TelemetryOwner::FollowHeardFrames()
{
    if (!pastedOnDisplay_)
        return;
    heardShown_ = false;
    const std::int64_t frames = std::min<std::int64_t>(static_cast<std::int64_t>(origins_.size()),
                                                       static_cast<std::int64_t>(Load().Frames().size()));
    for (std::int64_t n = 1; n <= frames && !heardShown_; ++n) {
        const std::optional<FrameOrigin>& origin = origins_[static_cast<std::size_t>(n - 1)];
        heardShown_ = origin && origin->Text == Load().Frames()[static_cast<std::size_t>(n - 1)].Record.Text;
    }
    // A recording's frames are named after it, as qire-decode names them;
    // text that holds none of them (typed, pasted over) is "temp.txt".
    state_.LogPath = heardShown_ && !audioPath_.empty() ? audioPath_ : std::string("temp.txt");
}

void TelemetryOwner::BeginAudioLoad(const QByteArray& nativePath, std::optional<UtcMs> start)
{
    audio_ = true;
    audioPath_ = nativePath.toStdString();
    audioStart_ = start;
    origins_.clear();
    FollowHeardFrames();
    emit OriginsChanged();
}

void TelemetryOwner::AddHeardFrames(const std::vector<listen::HeardFrame>& frames)
{
    if (!audio_)
        return;
    bool added = false;
    for (const listen::HeardFrame& frame : frames) {
        // Only frames the load can keep are shown.
        if (frame.Number < 1 || frame.Number > Load().KeepLimit())
            continue;
        const auto slot = static_cast<std::size_t>(frame.Number - 1);
        if (origins_.size() <= slot)
            origins_.resize(slot + 1);
        origins_[slot] = FrameOrigin{frame.Record.Text, frame.Heard, reception::HeardUtc(audioStart_, frame.Heard)};
        added = true;
    }
    if (added) {
        FollowHeardFrames();
        emit OriginsChanged();
    }
}

const FrameOrigin* TelemetryOwner::Origin(std::int64_t n) const
{
    if (!AudioOnDisplay() || n < 1 || n > static_cast<std::int64_t>(origins_.size()) ||
        n > static_cast<std::int64_t>(Load().Frames().size()))
        return nullptr;
    const std::optional<FrameOrigin>& origin = origins_[static_cast<std::size_t>(n - 1)];
    if (!origin || origin->Text != Load().Frames()[static_cast<std::size_t>(n - 1)].Record.Text)
        return nullptr;
    return &*origin;
}

std::optional<UtcMs> TelemetryOwner::LineUtc(std::int64_t n) const
{
    if (n < 1 || n > static_cast<std::int64_t>(Load().Frames().size()))
        return std::nullopt;
    return Load().Frames()[static_cast<std::size_t>(n - 1)].Utc;
}

bool TelemetryOwner::TimesOnDisplay() const
{
    if (!loaded_)
        return false;
    if (AudioOnDisplay())
        return true;
    const std::span<const Frame> frames = Load().Frames();
    return std::any_of(frames.begin(), frames.end(), [](const Frame& f) { return f.Utc.has_value(); });
}

void TelemetryOwner::FinishLoad(const QString& loadNote, std::int64_t keptBefore)
{
    loadNote_ = loadNote;
    if (state_.FrameCount > FrameStore::Capacity) {
        const QString kept =
            tr("%1 frames found, the first %2 are kept").arg(state_.FrameCount).arg(FrameStore::Capacity);
        loadNote_ = loadNote_.isEmpty() ? kept : loadNote_ + QStringLiteral("; ") + kept;
    }
    loaded_ = true;
    emit LoadChanged();
    // The frame number on display stays what it was, within the new count
    // (the views have just shown the old number against the new count);
    // without frames the navigator spans 0 and 1, and a number above 1 goes to 0.
    const std::int64_t kept = state_.KeptFrameCount();
    std::int64_t current = current_;
    if (followNew_ && keptBefore >= 1 && current == keptBefore && kept > keptBefore)
        current = kept;
    if (kept >= 1)
        current = std::clamp<std::int64_t>(current, 1, kept);
    else if (current > 1)
        current = 0;
    if (current != current_) {
        current_ = current;
        emit PositionChanged();
    }
    ShowFrame(current_);
}

void TelemetryOwner::GoTo(std::int64_t n)
{
    current_ = n;
    emit PositionChanged();
    ShowFrame(n);
}

void TelemetryOwner::ShowFrame(std::int64_t n)
{
    QString frameMessage;
    std::string report;
    if (n < 1 || n > state_.KeptFrameCount() || state_.FrameStore(n).State == FrameState::NotInLoad) {
        // No frame on display: the report is the header alone, so that no
        // reader takes the last frame shown for the one on display.
        shown_ = nullptr;
        report = ProvisionalReportHeader();
    } else {
        shown_ = &state_.FrameStore(n);
        const std::string separator = QLocale().decimalPoint().toStdString();
        report = FrameReportText(state_.ChannelTable, *shown_, n, separator);
        // A record not decoded shows no telemetry; its one line tells what
        // was received, so that the user can mend it. A partial frame says
        // how much of it there is.
        if (shown_->State == FrameState::Partial)
            frameMessage = tr("Frame %1 is partial: %2 of 11 fields").arg(n).arg(shown_->KnownFieldCount());
        else if (!shown_->Decoded())
            frameMessage = QString::fromStdString(report).trimmed();
    }
    // Before the first load there is no report to keep.
    const QString writeError = loaded_ ? ReportMessage(WriteReport(state_.ReportPath, report)) : QString();
    emit FrameShown(n);
    QStringList parts;
    parts << (frameMessage.isEmpty() ? loadNote_ : frameMessage) << writeError << sourceNote_;
    parts.removeAll(QString());
    SetStatus(parts.join(QStringLiteral("; ")));
}

void TelemetryOwner::NameLogIfUnnamed(const std::string& name)
{
    if (state_.LogPath.empty())
        state_.LogPath = name;
}

void TelemetryOwner::SetSourceNote(const QString& note)
{
    if (note == sourceNote_)
        return;
    // The note replaces the old one at the end of the status line.
    QString status = status_;
    if (!sourceNote_.isEmpty() && status.endsWith(sourceNote_)) {
        status.chop(sourceNote_.size());
        if (status.endsWith(QStringLiteral("; ")))
            status.chop(2);
    }
    sourceNote_ = note;
    if (!note.isEmpty())
        status = status.isEmpty() ? note : status + QStringLiteral("; ") + note;
    SetStatus(status);
}

void TelemetryOwner::SetStatus(const QString& message)
{
    status_ = message;
    emit StatusChanged(status_);
}

}  // namespace qire
