// The front end of the decoder: finds the beacon's tone with short FFTs,
// follows its drift, mixes it to baseband and low-pass filters it down to
// a few hundred samples a second. Works on blocks of any size; its delay is
// fixed (the tracker looks half a second ahead of the samples it mixes), and
// a preview mixes that last half second early with the predicted pitch.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace qire::morse {

struct FrontEndSettings {
    int WorkingRate = 0;             // the decoder's (DecoderSettings::WorkingRate)
    bool IQ = false;                 // the band is complex: search both signs
    double MinPitchHz = 200.0;
    double MaxPitchHz = 2500.0;
    std::optional<double> PitchHz;   // pinned: no search
    // Start on this tone and follow its drift, never switching to another
    // station: a second decoder kept on a weaker station.
    std::optional<double> FollowHz;
};

class ToneFrontEnd {
public:
    static constexpr int BasebandRate = 500;

    explicit ToneFrontEnd(const FrontEndSettings& settings);
    ~ToneFrontEnd();
    ToneFrontEnd(const ToneFrontEnd&) = delete;
    ToneFrontEnd& operator=(const ToneFrontEnd&) = delete;

    // Takes working-rate samples; appends baseband samples and the pitch
    // each was mixed with to the two vectors. Returns how many baseband
    // samples given out by earlier calls are replaced: when a new station
    // takes over, the last second and a half is mixed again at its pitch, so
    // the caller drops that many samples before appending the new ones.
    std::size_t Push(std::span<const std::complex<float>> samples, std::vector<std::complex<float>>& baseband,
                     std::vector<float>& pitch);
    // Mixes what is still held back, with the last pitch known.
    void Flush(std::vector<std::complex<float>>& baseband, std::vector<float>& pitch);
    // The samples still held back (the tracker's look-ahead), mixed with the
    // pitch predicted for them, without changing any state: the baseband
    // that Push will give later, or close to it. For decisions that cannot
    // wait half a second.
    void Preview(std::vector<std::complex<float>>& baseband, std::vector<float>& pitch) const;
    // Other keyed tones of the last few seconds, strongest first: lines at
    // least `apartHz` from the one followed and from each other, well over
    // the noise and not steady (a carrier or hum is never one). Each may be
    // a station of its own, the beacon among them.
    std::vector<double> OtherTones(double apartHz) const;

private:
    void AnalyseHop();
    void MixHop(double pitchHz, std::vector<std::complex<float>>& baseband, std::vector<float>& pitch);
    std::size_t Remix(double pitchHz, std::vector<std::complex<float>>& baseband, std::vector<float>& pitch,
                      std::size_t given);
    double TrackPitch();
    // A tone's pitch and its power summed over the last second.
    struct TonePeak {
        double Hz = 0.0;
        double Power = 0.0;
    };
    TonePeak DechirpedPeak(std::ptrdiff_t at) const;
    void MarkSteadyBands();

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qire::morse
