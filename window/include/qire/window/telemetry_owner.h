// The window's one owner of the telemetry state: the load on display (its
// frames, count and paths), the frame shown and the status line's text.
// Every change goes through it and is announced by a signal; the views
// (telemetry groups, navigator, position box, chart, status line) read the
// state and are told, and nobody has to remember to refresh them.
#pragma once

#include "qire/telemetry/frame_store.h"
#include "qire/telemetry/heard_at.h"
#include "qire/telemetry/load.h"
#include "qire/telemetry/utc_time.h"
#include "qire/files/file_result.h"
#include "qire/listen/decode_update.h"
#include "qire/loading/line_load.h"
#include "qire/loading/log_loading.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qire {

// Where a frame decoded from audio was heard, and when in UTC where that
// is known; with the text it was heard as.
struct FrameOrigin {
    std::string Text;
    HeardAt Heard;
    std::optional<UtcMs> Utc;
};

class TelemetryOwner : public QObject {
    Q_OBJECT

public:
    // The owner writes `state` for its whole life; others read it through State().
    explicit TelemetryOwner(TelemetryState& state, QObject* parent = nullptr);

    const TelemetryState& State() const { return state_; }
    // The frames of the load on display (the first 100 are kept).
    const qire::Load& Load() const { return pastedOnDisplay_ ? pasted_.Load() : log_; }
    // The navigator's frame number: 1 before the first load, 0 only after a
    // load without frames.
    std::int64_t CurrentFrame() const { return current_; }
    // The record on display, or null when no frame is shown.
    const FrameRecord* ShownRecord() const;
    bool Loaded() const { return loaded_; }
    const QString& Status() const { return status_; }

    // Start-up: the picture folder and the settings file's path.
    void SetStartUpPaths(std::string imagePath, std::string configPath);
    // The picture folder that the settings file gave.
    void SetImagePath(std::string imagePath) { state_.ImagePath = std::move(imagePath); }

    // The channel table filled again (the labels follow; the value boxes of
    // channels 0 to 3 are emptied).
    void ResetChannels();

    // File > Open cancelled: no log, channels reset, empty status line.
    void CancelOpen();

    // A log is being read (`nativePath`: the name's bytes as the system has
    // them): the channels are reset and the status line shows its name.
    // The load on display stays until the read ends.
    void BeginLog(const QByteArray& nativePath);
    // The read of the log ended with `result`: on success `loaded` goes on
    // display. On failure the last good load stays on display and the
    // status line says why; the result is returned for the caller's message box.
    FileResult EndLog(const QByteArray& nativePath, const LogLoadResult& result, qire::Load&& loaded);
    // The read was cancelled: the last good load shows again, and the
    // status line says so before what it said.
    void CancelLog(const QByteArray& nativePath);

    // The paste box's text as the load: report "temp.info", log "temp.txt".
    // The box now has `lineCount` lines, read through `line`, and those
    // from `firstChanged` on changed since it last said so: only they are
    // decoded again while the box's load is on display (all of them when
    // another load was).
    void ShowPastedLines(std::size_t firstChanged, std::size_t lineCount, const LineLoad::LineAt& line);

    // Audio begins to fill the paste box: a recording (`nativePath`, its
    // name as opened: the log name of the load, as qire-decode names the
    // file) or live audio (empty path: the load stays "temp.txt"), whose
    // first sample was heard at `start` when that is known. The frames
    // heard before are forgotten.
    void BeginAudioLoad(const QByteArray& nativePath, std::optional<UtcMs> start);
    // Frames the audio decoder completed, numbered as in its text (the text
    // the paste box gets): where each was heard goes with it.
    void AddHeardFrames(const std::vector<listen::HeardFrame>& frames);
    // Whether the load on display came from audio: the paste box's text,
    // filled from a recording or live audio, with a frame as it was heard.
    bool AudioOnDisplay() const { return pastedOnDisplay_ && heardShown_; }
    // Where frame `n` of the load on display was heard: null for a frame
    // not heard, or whose text was mended since (the origin is that of the
    // text as heard).
    const FrameOrigin* Origin(std::int64_t n) const;
    // The time the line of frame `n` of the load on display began with (a
    // log's "2026-12-01 10:22:33 QIRE ..."); nothing for a frame without one.
    std::optional<UtcMs> LineUtc(std::int64_t n) const;
    // Whether a frame of the load on display has a time: heard from a
    // recording or live audio, or a line that began with one.
    bool TimesOnDisplay() const;
    // Whether the load on display is the paste box's text.
    bool PastedOnDisplay() const { return pastedOnDisplay_; }

    // While on (live listening), frames added to the load are followed:
    // a user on the last frame moves on to the newest; one who went back
    // stays where they are.
    void SetFollowNewFrames(bool follow) { followNew_ = follow; }

    // Moves to frame `n` (the navigator); 0 shows no frame.
    void GoTo(std::int64_t n);

    // Shows the current frame again and rewrites its report.
    void ShowCurrentFrame() { ShowFrame(current_); }

    // A picture needs a log name: the dated one when there is no log.
    void NameLogIfUnnamed(const std::string& name);

    // A message of the window's own in the status line.
    void SetStatus(const QString& message);
    // What the audio decoder is doing ("Listening to ..."), kept on the
    // status line after every load's own message until it is emptied.
    void SetSourceNote(const QString& note);

signals:
    // The channel table was filled again.
    void ChannelsReset();
    // A new load is on display: count, kept records, paths. The current
    // frame is still the old number; PositionChanged follows if the new
    // count moves it.
    void LoadChanged();
    // A log is on display, replacing whatever load was there with its
    // text and audio: the paste box and the audio readouts empty.
    void LogShown();
    // The current frame number moved (also to 0, where nothing is shown).
    void PositionChanged();
    // Frame `n` was shown (ShownRecord() says what, or null for nothing).
    void FrameShown(std::int64_t n);
    // The status line's text changed.
    void StatusChanged(const QString& status);
    // Frames heard from audio came in: where frames of the load were heard.
    void OriginsChanged();

private:
    // Shows record n and writes its report; a record that the load did not
    // decode shows empty boxes and its one-line report goes to the status
    // line. A number outside the load shows nothing, and the report holds
    // the header alone. A report is written only over one of our own; why
    // it was not written goes to the status line.
    void ShowFrame(std::int64_t n);
    // The common ending of every load: current frame kept within the new
    // count, everyone told, the current frame shown.
    void FinishLoad(const QString& loadNote, std::int64_t keptBefore = -1);
    // Whether a frame of the box's load is one heard from the audio, and
    // the log name that follows: the recording's, else "temp.txt".
    void FollowHeardFrames();

    TelemetryState& state_;
    // The load on display is one of these, the other is empty: a log's
    // frames, or the paste box's, decoded as its lines change.
    qire::Load log_{{}, FrameStore::Capacity};
    LineLoad pasted_{"temp.txt", FrameStore::Capacity};
    std::int64_t current_ = 1;
    bool loaded_ = false;
    bool pastedOnDisplay_ = false;  // the load on display is the paste box's
    bool followNew_ = false;
    bool audio_ = false;          // the paste box is filled from audio
    bool heardShown_ = false;     // a frame of the box's load is one heard
    std::string audioPath_;       // the recording's name; empty for live audio
    std::optional<UtcMs> audioStart_;
    std::vector<std::optional<FrameOrigin>> origins_;  // by frame number - 1, within the kept frames
    const FrameRecord* shown_ = nullptr;
    QString loadNote_;
    QString sourceNote_;
    QString status_;
};

}  // namespace qire
