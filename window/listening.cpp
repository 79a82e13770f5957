#include "qire/window/listening.h"

#include "qire/listen/decoding_session.h"
#include "qire/listen/recording_source.h"
#include "qire/listen/sound_card_source.h"
#include "qire/reception/sample_problems.h"
#include "qire/window/file_messages.h"
#include "qire/window/input_chooser.h"
#include "qire/window/listen_strip.h"
#include "qire/window/paste_box.h"
#include "qire/window/start_time_prompt.h"
#include "qire/window/telemetry_owner.h"

#include <QMessageBox>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace qire {

Listening::Listening(QWidget* window, TelemetryOwner& owner, PasteBox& pasteBox, ListenStrip& strip)
    : QObject(window), window_(window), owner_(owner), pasteBox_(pasteBox), strip_(strip), chooser_(&ChooseInput),
      startAsker_(&AskRecordingStart),
      liveBufferSeconds_(listen::DecodingSession::LiveBufferSeconds)
{
    connect(&strip_, &ListenStrip::PitchPinned, this, [this](double hz) { Pin(hz); });
    connect(&strip_, &ListenStrip::AutoPitch, this, [this] { Pin(std::nullopt); });
    connect(&owner_, &TelemetryOwner::LogShown, this, &Listening::Forget);
}

Listening::~Listening() = default;

bool Listening::Busy() const
{
    return session_ != nullptr;
}

bool Listening::LiveRunning() const
{
    return session_ != nullptr && live_;
}

bool Listening::OpenRecording(const QByteArray& nativePath)
{
    auto source = std::make_unique<listen::RecordingSource>();
    const QString path = NativePath(nativePath.toStdString());
    if (const audio::ReadError opened = source->Open(nativePath.toStdString()); opened != audio::ReadError::None) {
        const QString message = RecordingMessage(path, opened);
        owner_.SetStatus(message);
        QWidget* window = window_->window();
        QMessageBox::warning(window, window->windowTitle(), message);
        return false;
    }
    // Neither its metadata nor its name says when it started: the user may
    // (as --start does for qire-decode); else its frames have no UTC time.
    if (!source->StartUtc() && startAsker_)
        source->SetStartUtc(startAsker_(window_->window(), path, source->TotalSeconds()));
    listen::RecordingSource* recording = source.get();
    const bool started = Start(std::move(source), nativePath);
    // What the recording's samples held, said as qire-decode says it: the
    // reader guarded them at the recording's own rate.
    if (started)
        endError_ = [recording, path] {
            const bool failed = recording->EndError() != audio::ReadError::None;
            const reception::SampleProblemTexts held = reception::SampleProblems(recording->EndReport(), failed);
            QStringList problems;
            if (!held.Replaced.empty())
                problems << QString::fromStdString(held.Replaced);
            if (failed)
                problems << RecordingMessage(path, recording->EndError());
            if (!held.Level.empty())
                problems << QString::fromStdString(held.Level);
            return problems.join(QStringLiteral("; "));
        };
    return started;
}

void Listening::ToggleListening()
{
    if (LiveRunning()) {
        Cancel();
        return;
    }
    const std::optional<QAudioDevice> device = chooser_(window_->window());
    if (!device)
        return;
    Start(std::make_unique<listen::SoundCardSource>(*device));
}

bool Listening::Start(std::unique_ptr<listen::SampleSource> source, const QByteArray& recordingPath)
{
    // One decoding at a time: the one running stops here, keeping its text.
    if (session_) {
        session_->Cancel();
        Finish(true);
    }
    const QString name = source->Name();
    const bool live = source->Live();
    const std::optional<UtcMs> start = source->StartUtc();
    // A pitch pinned for the last audio is not this one's: the decoder
    // looks for the tone anew.
    Pin(std::nullopt);
    // A sound card that goes away (unplugged, the sound server gone) ends
    // the listening, and the status line says why.
    if (auto* card = qobject_cast<listen::SoundCardSource*>(source.get()))
        connect(card, &listen::SoundCardSource::Lost, this, [this](const QString& why) {
            endError_ = [why] { return why; };
            Cancel();
        });
    auto session = std::make_unique<listen::DecodingSession>(std::move(source), pinned_, nullptr, liveBufferSeconds_);
    listen::DecodingSession* running = session.get();
    // Updates of a session that has since been replaced are not wanted.
    connect(running, &listen::DecodingSession::Updated, this, [this, running](const listen::DecodeUpdate& update) {
        if (session_.get() == running)
            Take(update);
    });
    connect(running, &listen::DecodingSession::Finished, this, [this, running](bool cancelled) {
        if (session_.get() == running)
            Finish(cancelled);
    });
    if (!session->Start()) {
        const QString message = tr("Cannot listen to %1: %2").arg(name, session->Source().ErrorText());
        // The session and its source go now, before the message box runs
        // an event loop of its own: nothing of them is left to the queue.
        session.reset();
        owner_.SetStatus(message);
        QWidget* window = window_->window();
        QMessageBox::warning(window, window->windowTitle(), message);
        return false;
    }
    session_ = std::move(session);
    name_ = name;
    live_ = live;
    startKnown_ = start.has_value();
    seconds_ = 0.0;
    dropped_ = 0.0;
    replaced_.clear();
    endError_ = nullptr;
    // The decoder's updates come through the event loop, so nothing of
    // the new text can arrive before the box is emptied.
    owner_.BeginAudioLoad(recordingPath, start);
    pasteBox_.ClearForDecoding();
    strip_.Clear();
    strip_.SetPinned(pinned_);
    owner_.SetSourceNote(RunningNote());
    owner_.SetFollowNewFrames(live_);
    emit Began(name_, live_);
    if (live_)
        emit LiveChanged(true);
    return true;
}

void Listening::Cancel()
{
    if (session_)
        session_->Cancel();
}

void Listening::Forget()
{
    // A log took the window: the decoding still going (cancelled when
    // the log was chosen) ends without a word, and the audio readouts go.
    if (session_) {
        session_->Cancel();
        session_.release()->deleteLater();
        const bool wasLive = live_;
        live_ = false;
        owner_.SetFollowNewFrames(false);
        endError_ = nullptr;
        emit Ended();
        if (wasLive)
            emit LiveChanged(false);
    }
    strip_.Clear();
    Pin(std::nullopt);
}

QString Listening::RunningNote() const
{
    QString note = live_ ? tr("Listening to %1").arg(name_) : tr("Decoding %1").arg(name_);
    if (dropped_ > 0)
        note += tr("; decoding fell behind: %1 s of audio dropped").arg(dropped_, 0, 'f', 1);
    if (!replaced_.isEmpty())
        note += QStringLiteral("; ") + replaced_;
    return note;
}

void Listening::Take(const listen::DecodeUpdate& update)
{
    // Where the frames were heard is known before their text is decoded
    // in the box, so that the views show both at once.
    if (!update.Frames.empty()) {
        owner_.AddHeardFrames(update.Frames);
        emit FramesHeard(update.Frames, name_, session_->Source().StartUtc(), live_);
    }
    pasteBox_.AppendDecoded(update.Text);
    strip_.Show(update);
    seconds_ = update.Seconds;
    if (update.DroppedSeconds > dropped_ || update.ReplacedSamples != replaced_) {
        dropped_ = std::max(dropped_, update.DroppedSeconds);
        replaced_ = update.ReplacedSamples;
        owner_.SetSourceNote(RunningNote());
    }
    if (!live_) {
        const double total = session_->Source().TotalSeconds();
        emit Progressed(total > 0 ? std::min(1.0, seconds_ / total) : -1.0);
    }
}

void Listening::Finish(bool cancelled)
{
    QString note;
    if (live_)
        note = tr("Stopped listening to %1 after %2 s").arg(name_).arg(std::lround(seconds_));
    else if (cancelled)
        note = tr("Decoding of %1 cancelled at %2 s; what was decoded stays").arg(name_).arg(std::lround(seconds_));
    else
        note = tr("Decoded %1 (%2 s)").arg(name_).arg(std::lround(seconds_));
    if (dropped_ > 0)
        note += tr("; %1 s of audio dropped (decoding fell behind)").arg(dropped_, 0, 'f', 1);
    if (!replaced_.isEmpty())
        note += QStringLiteral("; ") + replaced_;
    if (!live_ && !startKnown_)
        note += tr("; start time unknown: the frames have no UTC time");
    if (endError_)
        if (const QString error = endError_(); !error.isEmpty())
            note += QStringLiteral("; ") + error;
    endError_ = nullptr;
    // The session goes once its signal has returned.
    session_.release()->deleteLater();
    owner_.SetSourceNote(note);
    const bool wasLive = live_;
    live_ = false;
    owner_.SetFollowNewFrames(false);
    emit Ended();
    if (wasLive)
        emit LiveChanged(false);
}

void Listening::Pin(std::optional<double> hz)
{
    pinned_ = hz;
    strip_.SetPinned(hz);
    if (session_)
        session_->PinPitch(hz);
}

}  // namespace qire
