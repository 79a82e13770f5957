#include "qire/reception/receiver.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qire::reception {
namespace {

morse::DecoderSettings DecoderSettingsOf(const ReceiverSettings& settings)
{
    morse::DecoderSettings decoder;
    decoder.WorkingRate = audio::WorkingRate;
    decoder.IQ = settings.IQ;
    decoder.PitchHz = settings.PitchHz;
    decoder.Wpm = settings.Wpm;
    return decoder;
}

std::unique_ptr<morse::CwDecoder> MakeDecoder(const ReceiverSettings& settings)
{
    return std::make_unique<morse::CwDecoder>(DecoderSettingsOf(settings));
}

// A pinned tone is the one the user wants: no other is decoded.
std::unique_ptr<OtherStations> MakeOthers(const ReceiverSettings& settings)
{
    return settings.PitchHz ? nullptr : std::make_unique<OtherStations>(DecoderSettingsOf(settings));
}

}  // namespace

Receiver::Receiver(const ReceiverSettings& settings, FrameHandler onFrame, TextHandler onText)
    : settings_(settings), onText_(std::move(onText)), guard_(settings.InputRate, settings.IQ ? 2 : 1),
      decoder_(MakeDecoder(settings)), frames_(std::move(onFrame)), others_(MakeOthers(settings))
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
    if (others_)
        others_->Process(work_, *decoder_, otherLines_);
    taken_ += work_.size();
    Deliver();
}

void Receiver::Finish()
{
    decoder_->Finish(signs_);
    if (others_)
        others_->Finish(otherLines_);
    Deliver();
    frames_.Finish();
}

void Receiver::Restart(std::optional<double> pitchHz)
{
    decoder_->Finish(signs_);
    if (others_)
        others_->Finish(otherLines_);
    Deliver();
    settings_.PitchHz = pitchHz;
    decoder_ = MakeDecoder(settings_);
    others_ = MakeOthers(settings_);
    offsetSeconds_ = Seconds();
}

const morse::DecoderStatus& Receiver::Status() const
{
    status_ = decoder_->Status();
    if (otherFrame_) {
        status_.PitchHz = otherFrame_->PitchHz;
        status_.Wpm = otherFrame_->Wpm;
        status_.SnrDb = otherFrame_->SnrDb;
    }
    return status_;
}

// The decoder's signs as they come, a frame's line whole or not at all;
// then the other stations' frame lines, each on a line of its own.
void Receiver::Deliver()
{
    // A decoder started anew counts from its own start.
    for (morse::DecodedSign& sign : signs_) {
        sign.StartSeconds += offsetSeconds_;
        sign.EndSeconds += offsetSeconds_;
    }
    for (std::size_t i = 0; i < signs_.size();) {
        if (!signs_[i].InFrame) {
            Give(signs_[i++]);
            continue;
        }
        std::vector<morse::DecodedSign> line;
        for (bool end = false; i < signs_.size() && !end; ++i) {
            end = signs_[i].Text == "\n";
            line.push_back(std::move(signs_[i]));
        }
        GiveFrame(line, false);
    }
    signs_.clear();
    for (FrameLine& line : otherLines_) {
        for (morse::DecodedSign& sign : line) {
            sign.StartSeconds += offsetSeconds_;
            sign.EndSeconds += offsetSeconds_;
        }
        // The text given out so far ends after a whole word (the decoder
        // gives words whole) or a line: the frame goes on a line of its own.
        if (lineOpen_) {
            morse::DecodedSign end;
            end.Text = "\n";
            end.StartSeconds = end.EndSeconds = lastEnd_;
            Give(end);
        }
        GiveFrame(line, true);
    }
    otherLines_.clear();
}

void Receiver::GiveFrame(const std::vector<morse::DecodedSign>& line, bool fromOther)
{
    if (line.empty() || given_.Repeats(line))
        return;
    given_.Add(line);
    if (fromOther)
        otherFrame_ = line.back();
    else
        otherFrame_.reset();
    for (const morse::DecodedSign& sign : line)
        Give(sign);
}

void Receiver::Give(const morse::DecodedSign& sign)
{
    if (onText_)
        onText_(sign.Text);
    frames_.Feed(sign);
    lineOpen_ = !sign.Text.empty() && sign.Text.back() != '\n';
    lastEnd_ = sign.EndSeconds;
}

std::optional<UtcMs> HeardUtc(std::optional<UtcMs> start, const HeardAt& heard)
{
    if (!start)
        return std::nullopt;
    return *start + std::llround(heard.EndSeconds * 1000.0);
}

}  // namespace qire::reception
