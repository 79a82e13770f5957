#include "qire/reception/receiver.h"

#include <algorithm>
#include <cmath>

namespace qire::reception {
namespace {

std::unique_ptr<morse::CwDecoder> MakeDecoder(const ReceiverSettings& settings)
{
    morse::DecoderSettings decoder;
    decoder.WorkingRate = audio::WorkingRate;
    decoder.IQ = settings.IQ;
    decoder.PitchHz = settings.PitchHz;
    decoder.Wpm = settings.Wpm;
    return std::make_unique<morse::CwDecoder>(decoder);
}

}  // namespace

Receiver::Receiver(const ReceiverSettings& settings, FrameHandler onFrame, TextHandler onText)
    : settings_(settings), onText_(std::move(onText)), guard_(settings.InputRate, settings.IQ ? 2 : 1),
      decoder_(MakeDecoder(settings)), frames_(std::move(onFrame))
{
    // I/Q comes from recordings, which are read at the working rate already.
    if (!settings.IQ && settings.InputRate != audio::WorkingRate)
        resampler_ = std::make_unique<audio::StreamResampler>(settings.InputRate, audio::WorkingRate);
}

Receiver::~Receiver() = default;

void Receiver::Process(std::span<std::complex<float>> samples)
{
    if (samples.empty())
        return;
    // Before the resampler: a sample that is not a number would spoil its
    // filter and the decoder for the rest of the audio.
    guard_.Clean(samples);
    double power = 0.0;
    for (const std::complex<float>& s : samples)
        power += double(std::norm(s));
    levelDb_ = 10.0 * std::log10(std::max(power / double(samples.size()), 1e-12));

    work_.clear();
    if (resampler_)
        resampler_->Process(samples, work_);
    else
        work_.assign(samples.begin(), samples.end());
    decoder_->Process(work_, signs_);
    taken_ += work_.size();
    Deliver();
}

void Receiver::Finish()
{
    decoder_->Finish(signs_);
    Deliver();
    frames_.Finish();
}

void Receiver::Restart(std::optional<double> pitchHz)
{
    decoder_->Finish(signs_);
    Deliver();
    settings_.PitchHz = pitchHz;
    decoder_ = MakeDecoder(settings_);
    offsetSeconds_ = Seconds();
}

void Receiver::Deliver()
{
    for (morse::DecodedSign& sign : signs_) {
        // A decoder started anew counts from its own start.
        sign.StartSeconds += offsetSeconds_;
        sign.EndSeconds += offsetSeconds_;
        if (onText_)
            onText_(sign.Text);
        frames_.Feed(sign);
    }
    signs_.clear();
}

std::optional<UtcMs> HeardUtc(std::optional<UtcMs> start, const HeardAt& heard)
{
    if (!start)
        return std::nullopt;
    return *start + std::llround(heard.EndSeconds * 1000.0);
}

}  // namespace qire::reception
