#include "qire/reception/other_stations.h"

#include <algorithm>
#include <cmath>

namespace qire::reception {
namespace {
constexpr double RecentSeconds = 30.0;  // a station starts this far back: a frame and its marker
constexpr double LookEverySeconds = 1.0;
// A tone this far from every one decoded is another station. The beacon's
// keying sidebands at 22 WPM lie within about 50 Hz of its tone.
constexpr double ApartHz = 100.0;
// Two decoders this close follow one station: the later one stops.
constexpr double SameToneHz = 50.0;
// A station that gave no frame for this long and whose tone is gone stops.
constexpr double IdleSeconds = 120.0;
}  // namespace

struct OtherStations::Station {
    std::unique_ptr<morse::CwDecoder> Decoder;
    double StartSeconds = 0.0;  // where its decoder's time 0 lies in the audio
    double LastFrameSeconds = 0.0;
    std::vector<morse::DecodedSign> Signs;
    FrameLine Line;
};

OtherStations::OtherStations(const morse::DecoderSettings& base) : base_(base)
{
    base_.PitchHz.reset();
}

OtherStations::~OtherStations() = default;

void OtherStations::Process(std::span<const std::complex<float>> samples, const morse::CwDecoder& main,
                            std::vector<FrameLine>& lines)
{
    if (recent_.empty())
        recent_.resize(static_cast<std::size_t>(RecentSeconds * base_.WorkingRate));
    for (const std::complex<float>& s : samples) {
        recent_[recentNext_] = s;
        recentNext_ = (recentNext_ + 1) % recent_.size();
    }
    taken_ += samples.size();
    for (const std::unique_ptr<Station>& station : stations_) {
        station->Decoder->Process(samples, station->Signs);
        Take(*station, lines);
    }
    if (taken_ >= nextLook_) {
        nextLook_ = taken_ + static_cast<std::uint64_t>(LookEverySeconds * base_.WorkingRate);
        Look(main, lines);
    }
}

void OtherStations::Finish(std::vector<FrameLine>& lines)
{
    while (!stations_.empty())
        Retire(stations_.size() - 1, lines);
}

// Stops the stations that follow a tone already decoded or that went quiet,
// and starts one on each new tone while there is room.
void OtherStations::Look(const morse::CwDecoder& main, std::vector<FrameLine>& lines)
{
    const std::vector<double> tones = main.OtherTones(ApartHz);
    const double now = static_cast<double>(taken_) / base_.WorkingRate;
    for (std::size_t i = stations_.size(); i-- > 0;) {
        const double pitch = stations_[i]->Decoder->Status().PitchHz;
        bool same = std::abs(pitch - main.Status().PitchHz) < SameToneHz;
        for (std::size_t j = 0; j < i; ++j)
            same = same || std::abs(pitch - stations_[j]->Decoder->Status().PitchHz) < SameToneHz;
        const bool heard = std::any_of(tones.begin(), tones.end(),
                                       [&](double tone) { return std::abs(tone - pitch) < SameToneHz; });
        const bool idle = !heard && now - stations_[i]->LastFrameSeconds > IdleSeconds;
        if (same || idle)
            Retire(i, lines);
    }
    for (const double tone : tones) {
        if (stations_.size() >= MaxStations)
            break;
        const bool followed = std::any_of(stations_.begin(), stations_.end(), [&](const auto& station) {
            return std::abs(station->Decoder->Status().PitchHz - tone) < ApartHz;
        });
        if (!followed) {
            Start(tone);
            Take(*stations_.back(), lines);
        }
    }
}

// A decoder on `pitchHz`, given the recent audio first.
void OtherStations::Start(double pitchHz)
{
    morse::DecoderSettings settings = base_;
    settings.FollowHz = pitchHz;
    auto station = std::make_unique<Station>();
    station->Decoder = std::make_unique<morse::CwDecoder>(settings);
    const std::size_t held = static_cast<std::size_t>(std::min<std::uint64_t>(taken_, recent_.size()));
    station->StartSeconds = static_cast<double>(taken_ - held) / base_.WorkingRate;
    station->LastFrameSeconds = static_cast<double>(taken_) / base_.WorkingRate;
    const std::size_t oldest = (recentNext_ + recent_.size() - held) % recent_.size();
    const std::span<const std::complex<float>> ring(recent_);
    if (oldest + held <= recent_.size()) {
        station->Decoder->Process(ring.subspan(oldest, held), station->Signs);
    } else {
        station->Decoder->Process(ring.subspan(oldest), station->Signs);
        station->Decoder->Process(ring.first(held - (recent_.size() - oldest)), station->Signs);
    }
    stations_.push_back(std::move(station));
}

// The station's signs so far: its frame lines, with times in the audio.
void OtherStations::Take(Station& station, std::vector<FrameLine>& lines)
{
    for (morse::DecodedSign& sign : station.Signs) {
        if (!sign.InFrame)
            continue;
        sign.StartSeconds += station.StartSeconds;
        sign.EndSeconds += station.StartSeconds;
        const bool end = sign.Text == "\n";
        station.Line.push_back(std::move(sign));
        if (end) {
            lines.push_back(std::move(station.Line));
            station.Line.clear();
            station.LastFrameSeconds = static_cast<double>(taken_) / base_.WorkingRate;
        }
    }
    station.Signs.clear();
}

void OtherStations::Retire(std::size_t index, std::vector<FrameLine>& lines)
{
    Station& station = *stations_[index];
    station.Decoder->Finish(station.Signs);
    Take(station, lines);
    stations_.erase(stations_.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace qire::reception
