// Decoders kept on tones other than the one the receiver's decoder follows.
// That decoder takes the strongest keyed tone; when the beacon is the
// weaker of two stations (another station calling CQ 150 Hz away), or two
// beacons are in the passband, the others are decoded here, each by a
// decoder of its own that follows its tone and never switches. A station
// starts on the last 30 seconds of audio, so a frame already under way
// when its tone was first heard is read whole. Only frame lines come out:
// the other stations' words are not the beacon's.
#pragma once

#include "qire/morse/cw_decoder.h"
#include "qire/morse/decoded_sign.h"

#include <complex>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace qire::reception {

// A frame's line as its decoder gave it: the marker, the fields and the
// line end, with times from the start of the audio.
using FrameLine = std::vector<morse::DecodedSign>;

class OtherStations {
public:
    static constexpr int MaxStations = 3;

    // `base`: the receiver's decoder settings (rate, speed); each station
    // gets them with its own tone.
    explicit OtherStations(const morse::DecoderSettings& base);
    ~OtherStations();
    OtherStations(const OtherStations&) = delete;
    OtherStations& operator=(const OtherStations&) = delete;

    // Takes the working-rate samples that `main` (the receiver's decoder)
    // has just taken, and appends the frame lines the stations completed.
    void Process(std::span<const std::complex<float>> samples, const morse::CwDecoder& main,
                 std::vector<FrameLine>& lines);
    // The audio has ended (or the receiver starts anew): each station's
    // last frame comes out, and no station is kept.
    void Finish(std::vector<FrameLine>& lines);

    std::size_t Count() const { return stations_.size(); }

private:
    struct Station;
    void Look(const morse::CwDecoder& main, std::vector<FrameLine>& lines);
    void Start(double pitchHz);
    void Take(Station& station, std::vector<FrameLine>& lines);
    void Retire(std::size_t index, std::vector<FrameLine>& lines);

    morse::DecoderSettings base_;
    std::vector<std::unique_ptr<Station>> stations_;
    std::vector<std::complex<float>> recent_;  // ring of the last seconds of audio
    std::size_t recentNext_ = 0;               // where the next sample goes
    std::uint64_t taken_ = 0;                  // samples taken in all
    std::uint64_t nextLook_ = 0;
};

}  // namespace qire::reception
