/*
 * Hands samples on to the buffer on the caller's own thread, so a Push that waits for room blocks
 * its caller; buffer_ is set only between Start and Stop.
 */
#include "qire/listen/push_source.h"

#include <vector>

namespace qire::listen {

PushSource::PushSource(QString name, int sampleRate, bool live, double totalSeconds, QObject* parent)
    : SampleSource(parent), name_(std::move(name)), rate_(sampleRate), live_(live), total_(totalSeconds)
{
}

bool PushSource::Start(SampleBuffer& buffer)
{
    buffer_ = &buffer;
    return true;
}

void PushSource::Stop()
{
    if (buffer_ != nullptr)
        buffer_->Close();
    // With the pointer cleared, a second Stop does nothing.
    buffer_ = nullptr;
}

void PushSource::Push(std::span<const std::complex<float>> samples)
{
    if (buffer_ == nullptr)
        return;
    if (live_)
        buffer_->PushDropping(samples);
    else
        buffer_->PushWaiting(samples);
}

void PushSource::Push(std::span<const float> samples)
{
    // Each real sample becomes a complex one with imaginary part zero.
    std::vector<std::complex<float>> complex(samples.begin(), samples.end());
    Push(std::span<const std::complex<float>>(complex));
}

}  // namespace qire::listen
