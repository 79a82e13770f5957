// Where the decoder's audio comes from: a recording, the sound card or a
// test's own samples. Every source puts its samples, block by block, into a
// SampleBuffer, and the decoding worker takes them from there, so that all
// of them go down the same road.
#pragma once

#include "qire/telemetry/utc_time.h"
#include "qire/listen/sample_buffer.h"

#include <QObject>
#include <QString>

#include <optional>

namespace qire::listen {

class SampleSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // What the source is, for the status line: a file's or a device's name.
    virtual QString Name() const = 0;
    // Samples per second that the source puts into the buffer.
    virtual int SampleRate() const = 0;
    // Whether the source is live: it cannot wait for the decoder (the buffer
    // drops its oldest audio when full) and it has no end of its own.
    virtual bool Live() const = 0;
    // Seconds of audio in all; 0 when not known (live).
    virtual double TotalSeconds() const { return 0.0; }
    // When the first sample was heard, in UTC, when that is known: a
    // recording's metadata or name, the clock when a live input started.
    virtual std::optional<UtcMs> StartUtc() const { return std::nullopt; }
    // Whether the samples are I/Q (complex baseband) rather than real audio.
    virtual bool IQ() const { return false; }

    // Starts filling `buffer`, which the source closes at its end. False
    // when it cannot start; ErrorText() then says why.
    virtual bool Start(SampleBuffer& buffer) = 0;
    // Stops filling the buffer (and closes it). Safe to call more than once.
    virtual void Stop() = 0;

    const QString& ErrorText() const { return error_; }

protected:
    QString error_;
};

}  // namespace qire::listen
