// One run of decoding, from a source's start to its end or a cancel: the
// buffer between the source and the decoder, the decoder's thread, and the
// updates it sends, taken from the worker's queue and delivered on the
// thread that made the session.
#pragma once

#include "qire/listen/decode_update.h"
#include "qire/listen/sample_buffer.h"
#include "qire/listen/sample_source.h"

#include <QObject>

#include <memory>
#include <optional>
#include <thread>

namespace qire::listen {

class DecodingWorker;

class DecodingSession : public QObject {
    Q_OBJECT

public:
    // How much audio the buffer holds before a live source loses its oldest.
    static constexpr double LiveBufferSeconds = 60.0;
    static constexpr double RecordingBufferSeconds = 2.0;

    // The session takes the source (and deletes it).
    DecodingSession(std::unique_ptr<SampleSource> source, std::optional<double> pitchHz,
                    QObject* parent = nullptr, double liveBufferSeconds = LiveBufferSeconds);
    ~DecodingSession() override;

    // Starts the source and the decoder's thread; false (and the source's
    // ErrorText) when the source cannot start.
    bool Start();
    // The user stops it: the source stops, the decoder finishes what it
    // has, and Finished follows.
    void Cancel();
    // Stops the source; the decoder goes on to the end of what it has.
    void StopSource();
    void PinPitch(std::optional<double> hz);

    SampleSource& Source() const { return *source_; }
    bool Running() const { return running_; }

signals:
    void Updated(const qire::listen::DecodeUpdate& update);
    // Everything is decoded; `cancelled` when the user stopped it first.
    void Finished(bool cancelled);

private:
    // On the session's thread, after the worker's Ready: passes on what
    // the worker sent, in order, and Finished after its last.
    void TakeUpdates();

    std::unique_ptr<SampleSource> source_;
    SampleBuffer buffer_;
    // Lives on the session's thread; only its Run goes on thread_.
    std::unique_ptr<DecodingWorker> worker_;
    // A thread the session joins, so that all the worker did on it comes
    // before what follows, also for ThreadSanitizer (Qt's threads end
    // through Qt's own locks, which it does not see).
    std::thread thread_;
    bool running_ = false;
    bool cancelled_ = false;
};

}  // namespace qire::listen
