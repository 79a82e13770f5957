#include "qire/listen/sound_card_source.h"

#include <QDateTime>

#include <QAudioSource>
#include <QIODevice>

#include <cstring>
#include <utility>

namespace qire::listen {

SoundCardSource::SoundCardSource(const QAudioDevice& device, QObject* parent) : SampleSource(parent), device_(device)
{
    // The device's own rate, one channel if it can, samples as 16-bit
    // integers or floats: whatever it takes without converting.
    format_ = device_.preferredFormat();
    if (device_.minimumChannelCount() <= 1)
        format_.setChannelCount(1);
    if (device_.supportedSampleFormats().contains(QAudioFormat::Int16))
        format_.setSampleFormat(QAudioFormat::Int16);
    else if (device_.supportedSampleFormats().contains(QAudioFormat::Float))
        format_.setSampleFormat(QAudioFormat::Float);
}

SoundCardSource::~SoundCardSource()
{
    Stop();
}

bool SoundCardSource::Start(SampleBuffer& buffer)
{
    start_ = QDateTime::currentMSecsSinceEpoch();
    if (device_.isNull()) {
        error_ = tr("no sound input");
        return false;
    }
    if (format_.sampleFormat() != QAudioFormat::Int16 && format_.sampleFormat() != QAudioFormat::Float) {
        error_ = tr("the input gives neither 16-bit nor float samples");
        return false;
    }
    buffer_ = &buffer;
    audio_ = std::make_unique<QAudioSource>(device_, format_);
    // About 50 ms a block: short enough for a live display.
    audio_->setBufferSize(format_.bytesForDuration(50000) * 4);
    io_ = audio_->start();
    if (io_ == nullptr || audio_->error() != QAudio::NoError) {
        error_ = tr("the input cannot be opened");
        Stop();
        return false;
    }
    connect(io_, &QIODevice::readyRead, this, &SoundCardSource::Take);
    // Told after the device's own signal has returned: whoever stops this
    // source on the loss then never deletes the device within its signal.
    connect(
        audio_.get(), &QAudioSource::stateChanged, this,
        [this](QAudio::State state) {
            if (state == QAudio::StoppedState && audio_ != nullptr && audio_->error() != QAudio::NoError)
                emit Lost(tr("the input stopped (error %1)").arg(int(audio_->error())));
        },
        Qt::QueuedConnection);
    return true;
}

void SoundCardSource::Stop()
{
    // The device is this source's alone and goes here, once: it never
    // outlives its source, and no event left in the queue refers to it.
    if (std::unique_ptr<QAudioSource> audio = std::move(audio_)) {
        audio->disconnect(this);
        if (io_ != nullptr)
            io_->disconnect(this);
        io_ = nullptr;
        audio->stop();
    }
    if (buffer_ != nullptr)
        buffer_->Close();
    buffer_ = nullptr;
}

void SoundCardSource::Take()
{
    if (io_ == nullptr || buffer_ == nullptr)
        return;
    const QByteArray bytes = io_->readAll();
    const int channels = std::max(1, format_.channelCount());
    const int frameBytes = format_.bytesPerFrame();
    if (frameBytes <= 0)
        return;
    const qsizetype frames = bytes.size() / frameBytes;
    block_.resize(std::size_t(frames));
    const char* data = bytes.constData();
    for (qsizetype f = 0; f < frames; ++f) {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c) {
            const char* at = data + f * frameBytes + c * format_.bytesPerSample();
            if (format_.sampleFormat() == QAudioFormat::Int16) {
                std::int16_t v;
                std::memcpy(&v, at, sizeof v);
                sum += float(v) / 32768.0f;
            } else {
                float v;
                std::memcpy(&v, at, sizeof v);
                sum += v;
            }
        }
        block_[std::size_t(f)] = {sum / float(channels), 0.0f};
    }
    buffer_->PushDropping(block_);
}

}  // namespace qire::listen
