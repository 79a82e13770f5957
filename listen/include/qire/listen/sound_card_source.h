// A sound card's input as a sample source, through Qt Multimedia: the audio
// comes in whatever blocks the device gives, is mixed to one channel and put
// into the buffer at the device's rate (the decoder's thread resamples).
#pragma once

#include "qire/listen/sample_source.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QPointer>

#include <complex>
#include <memory>
#include <vector>

QT_BEGIN_NAMESPACE
class QAudioSource;
class QIODevice;
QT_END_NAMESPACE

namespace qire::listen {

class SoundCardSource : public SampleSource {
    Q_OBJECT

public:
    explicit SoundCardSource(const QAudioDevice& device, QObject* parent = nullptr);
    ~SoundCardSource() override;

    QString Name() const override { return device_.description(); }
    std::optional<UtcMs> StartUtc() const override { return start_; }
    int SampleRate() const override { return format_.sampleRate(); }
    bool Live() const override { return true; }
    bool Start(SampleBuffer& buffer) override;
    void Stop() override;

signals:
    // The device stopped on its own (unplugged, the sound server gone).
    void Lost(const QString& why);

private:
    std::optional<UtcMs> start_;
    void Take();

    QAudioDevice device_;
    QAudioFormat format_;
    std::unique_ptr<QAudioSource> audio_;
    QPointer<QIODevice> io_;
    SampleBuffer* buffer_ = nullptr;
    std::vector<std::complex<float>> block_;
};

}  // namespace qire::listen
