// The decoder's own thread: takes audio from the buffer, runs it through
// the receiver (the same driver as qire-decode's) and the waterfall's
// spectrum, and hands the text, the frames with where they were heard and
// the status to the window's thread as updates. The pitch can be pinned
// (or set free) while it runs.
//
// The updates wait in the worker's own queue under its own mutex, and
// Ready (queued) only tells the receiving side to Take them. ThreadSanitizer
// sees that hand-over; it cannot see one through Qt's event queue (a queued
// signal carrying the update) in a Qt not built with it, such as Debian's.
#pragma once

#include "qire/listen/decode_update.h"
#include "qire/listen/sample_buffer.h"

#include <QObject>

#include <deque>
#include <mutex>
#include <optional>

namespace qire::listen {

class DecodingWorker : public QObject {
    Q_OBJECT

public:
    DecodingWorker(SampleBuffer& buffer, int sourceRate, bool iq, std::optional<double> pitchHz);

    // Decodes until the buffer ends or is cancelled; runs on the session's
    // decoding thread.
    void Run();
    // From any thread: the decoder follows this tone only (nullopt: it
    // finds the tone itself again). The decoder starts anew at that point.
    void PinPitch(std::optional<double> hz);

    // From the receiving thread: the oldest update not yet taken, or
    // nothing when all that was sent has been taken.
    std::optional<DecodeUpdate> Take();
    // From the receiving thread: the last update was sent and taken (the
    // audio has ended or was cancelled, and everything heard is decoded).
    bool Done();

signals:
    // An update is waiting where there was none; Take it from the thread
    // this is connected to (through a queued connection).
    void Ready();

private:
    void Send(DecodeUpdate&& update, bool last);

    SampleBuffer& buffer_;
    int sourceRate_;
    bool iq_;
    std::mutex pinMutex_;
    std::optional<double> pitch_;
    bool pitchChanged_ = false;
    std::mutex queueMutex_;
    std::deque<DecodeUpdate> queue_;
    bool sentLast_ = false;
};

}  // namespace qire::listen
