// The audio decoder driven from samples to frames, the same way for
// qire-decode and the window: each block is guarded (samples that are not
// numbers become silence, level and clipping are measured), brought to the
// working rate, decoded by CwDecoder, and the signs become frames with
// where they were heard (SignFrames). Other keyed tones are decoded too
// (OtherStations): their frame lines join the text between the decoder's
// lines, and a frame heard twice is given once. Text and frames go to the caller's
// handlers as soon as they are complete. Plain C++: the window's thread
// and the command line call the same code.
#pragma once

#include "qire/audio/sample_guard.h"
#include "qire/audio/stream_resampler.h"
#include "qire/audio/working_rate.h"
#include "qire/telemetry/frame_builder.h"
#include "qire/telemetry/heard_at.h"
#include "qire/telemetry/utc_time.h"
#include "qire/morse/cw_decoder.h"
#include "qire/morse/sign_frames.h"
#include "qire/reception/given_frames.h"
#include "qire/reception/other_stations.h"

#include <complex>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qire::reception {

struct ReceiverSettings {
    int InputRate = audio::WorkingRate;  // samples per second handed to Process
    bool IQ = false;                     // complex baseband (then at the working rate already)
    std::optional<double> PitchHz;       // pin the tone
    std::optional<double> Wpm;           // pin the speed
};

class Receiver {
public:
    // The frame, valid during the call only, and where it was heard.
    using FrameHandler = std::function<void(const Frame& frame, const HeardAt& heard)>;
    // Decoded text as it comes, sign by sign (the text the user reads and mends).
    using TextHandler = std::function<void(std::string_view text)>;

    Receiver(const ReceiverSettings& settings, FrameHandler onFrame, TextHandler onText = {});
    ~Receiver();
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // Guards `samples` in place (at the input rate), brings them to the
    // working rate and decodes them.
    void Process(std::span<std::complex<float>> samples);
    // The audio has ended: whatever is pending is decoded, the last frame
    // comes out.
    void Finish();
    // The tone is pinned (or set free): what was heard so far is decoded to
    // its end, and the decoder starts anew with the new pitch. Frame
    // numbers and times go on.
    void Restart(std::optional<double> pitchHz);

    // What the decoder follows now (pitch, speed, SNR): those of the last
    // frame's station when another station's decoder gave it.
    const morse::DecoderStatus& Status() const;
    std::optional<double> PinnedPitch() const { return settings_.PitchHz; }
    // Seconds of audio decoded so far.
    double Seconds() const { return double(taken_) / audio::WorkingRate; }
    // RMS level of the last block, dB of full scale.
    double LevelDb() const { return levelDb_; }
    // The last block at the working rate (for a live spectrum).
    std::span<const std::complex<float>> WorkingBlock() const { return work_; }
    // What the guard found in the samples so far.
    const audio::SampleReport& Report() const { return guard_.Report(); }

    // Decoders on other tones at the moment.
    std::size_t OtherStationCount() const { return others_ ? others_->Count() : 0; }

private:
    void Deliver();
    void Give(const morse::DecodedSign& sign);
    void GiveFrame(const std::vector<morse::DecodedSign>& line, bool fromOther);

    ReceiverSettings settings_;
    TextHandler onText_;
    audio::SampleGuard guard_;
    std::unique_ptr<audio::StreamResampler> resampler_;  // none when the input is at the working rate
    std::unique_ptr<morse::CwDecoder> decoder_;
    morse::SignFrames frames_;
    std::vector<std::complex<float>> work_;
    std::vector<morse::DecodedSign> signs_;
    std::unique_ptr<OtherStations> others_;  // none while the tone is pinned
    std::vector<FrameLine> otherLines_;
    GivenFrames given_;
    bool lineOpen_ = false;      // the text given out ends inside a line
    double lastEnd_ = 0.0;       // end of the last sign given out
    std::optional<morse::DecodedSign> otherFrame_;  // the last frame's, when another station gave it
    mutable morse::DecoderStatus status_;
    std::uint64_t taken_ = 0;    // working-rate samples decoded
    double offsetSeconds_ = 0.0; // where the current decoder started in the audio
    double levelDb_ = -120.0;
};

// When a frame was heard in UTC: the audio's start plus the frame's end.
std::optional<UtcMs> HeardUtc(std::optional<UtcMs> start, const HeardAt& heard);

}  // namespace qire::reception
