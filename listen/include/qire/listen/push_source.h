// A source whose samples its owner hands over: synthesised audio for the
// tests and for trying the window without a receiver. It behaves as a
// recording (Push waits for room) or as live audio (Push never waits, the
// buffer drops its oldest audio when the decoder falls behind), so that
// both roads can be driven exactly, block by block.
#pragma once

#include "qire/listen/sample_source.h"

#include <complex>
#include <span>

namespace qire::listen {

class PushSource : public SampleSource {
    Q_OBJECT

public:
    // `totalSeconds` is what progress is measured against (0: unknown).
    PushSource(QString name, int sampleRate, bool live, double totalSeconds = 0.0, QObject* parent = nullptr);

    QString Name() const override { return name_; }
    int SampleRate() const override { return rate_; }
    bool Live() const override { return live_; }
    double TotalSeconds() const override { return total_; }
    bool Start(SampleBuffer& buffer) override;
    void Stop() override;

    // Hands samples to the decoder (ignored before Start and after Stop).
    void Push(std::span<const std::complex<float>> samples);
    void Push(std::span<const float> samples);
    // No more samples: the decoder finishes what it has.
    void End() { Stop(); }

private:
    QString name_;
    int rate_;
    bool live_;
    double total_;
    SampleBuffer* buffer_ = nullptr;
};

}  // namespace qire::listen
