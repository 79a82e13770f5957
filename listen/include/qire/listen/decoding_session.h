// One run of decoding, from a source's start to its end or a cancel: the
// buffer between the source and the decoder, the decoder's thread, and the
// updates it sends, delivered on the thread that made the session.
#pragma once

#include "qire/listen/decode_update.h"
#include "qire/listen/sample_buffer.h"
#include "qire/listen/sample_source.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

QT_BEGIN_NAMESPACE
class QThread;
QT_END_NAMESPACE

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
    void Stop();

    std::unique_ptr<SampleSource> source_;
    SampleBuffer buffer_;
    QPointer<DecodingWorker> worker_;
    QThread* thread_ = nullptr;
    bool running_ = false;
    bool cancelled_ = false;
};

}  // namespace qire::listen
