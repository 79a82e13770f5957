#include "qire/morse/sign_frames.h"

#include <utility>
#include <vector>

namespace qire::morse {

SignFrames::SignFrames(OnFrame onFrame) : onFrame_(std::move(onFrame)) {}

void SignFrames::Feed(const DecodedSign& sign)
{
    const std::uint64_t begin = fed_;
    fed_ += sign.Text.size();
    held_.push_back({begin, fed_, sign});
    builder_.Feed(sign.Text, [this](const Frame& frame) { Emit(frame); });
    // A line end completes every piece before it: those signs are no longer needed.
    if (sign.Text.find_first_of("\r\n") != std::string::npos)
        held_.clear();
}

void SignFrames::Finish()
{
    builder_.Finish([this](const Frame& frame) { Emit(frame); });
    held_.clear();
}

void SignFrames::Emit(const Frame& frame)
{
    onFrame_(frame, HeardFor(frame.Span));
}

HeardAt SignFrames::HeardFor(const TextSpan& span) const
{
    // The frame starts at its marker ("QIRE"), after any callsign before it,
    // and ends at its last sign that is not a blank.
    std::string text;                 // the frame's signs, blanks left out
    std::vector<std::size_t> signAt;  // for each byte of `text`, its sign in held_
    for (std::size_t i = 0; i < held_.size(); ++i) {
        const HeldSign& held = held_[i];
        if (held.End <= span.Begin || held.Begin >= span.End)
            continue;
        if (held.Sign.Text.find_first_not_of(" \r\n") == std::string::npos)
            continue;
        text += held.Sign.Text;
        signAt.resize(text.size(), i);
    }
    HeardAt heard;
    if (text.empty())
        return heard;
    const std::size_t marker = text.find("QIRE");
    const DecodedSign& first = held_[signAt[marker == std::string::npos ? 0 : marker]].Sign;
    const DecodedSign& last = held_[signAt.back()].Sign;
    heard.StartSeconds = first.StartSeconds;
    heard.EndSeconds = last.EndSeconds;
    heard.PitchHz = last.PitchHz;
    heard.Wpm = last.Wpm;
    heard.SnrDb = last.SnrDb;
    // The frame's probability: that of all its signs from the marker on
    // being right together.
    JointConfidence together;
    for (std::size_t i = signAt[marker == std::string::npos ? 0 : marker]; i <= signAt.back(); ++i) {
        const DecodedSign& sign = held_[i].Sign;
        if (sign.Text.find_first_not_of(" \r\n") != std::string::npos)
            together.Add(sign);
    }
    heard.Confidence = together.Value();
    return heard;
}

}  // namespace qire::morse
