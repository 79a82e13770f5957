// The decoder's own thread: takes audio from the buffer, runs it through
// the receiver (the same driver as qire-decode's) and the waterfall's
// spectrum, and sends the text, the frames with where they were heard and
// the status to the window as queued updates. The
// pitch can be pinned (or set free) while it runs.
#pragma once

#include "qire/listen/decode_update.h"
#include "qire/listen/sample_buffer.h"

#include <QObject>

#include <mutex>
#include <optional>

namespace qire::listen {

class DecodingWorker : public QObject {
    Q_OBJECT

public:
    DecodingWorker(SampleBuffer& buffer, int sourceRate, bool iq, std::optional<double> pitchHz);

    // Decodes until the buffer ends or is cancelled; runs on the worker's thread.
    void Run();
    // From any thread: the decoder follows this tone only (nullopt: it
    // finds the tone itself again). The decoder starts anew at that point.
    void PinPitch(std::optional<double> hz);

signals:
    void Updated(const qire::listen::DecodeUpdate& update);
    // The audio has ended (or was cancelled) and everything heard is decoded.
    void Finished();

private:
    SampleBuffer& buffer_;
    int sourceRate_;
    bool iq_;
    std::mutex pinMutex_;
    std::optional<double> pitch_;
    bool pitchChanged_ = false;
};

}  // namespace qire::listen
