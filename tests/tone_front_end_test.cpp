// The tone tracker in a pause or a fade: with nothing but noise where the
// tone was, it keeps to the tone's drift instead of wandering after the
// loudest noise, and holds the tone again when it comes back.
#include "qire/morse/tone_front_end.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace {

using qire::morse::FrontEndSettings;
using qire::morse::ToneFrontEnd;

struct PauseCase {
    const char* name;
    double driftHzPerS;
    double pauseFrom, pauseTo;  // seconds of noise only
};

class TrackerPause : public testing::TestWithParam<PauseCase> {};

TEST_P(TrackerPause, KeepsToTheDriftAndFindsTheToneAgain)
{
    const PauseCase& c = GetParam();
    constexpr double Rate = 8000.0;
    constexpr double Seconds = 20.0;
    const auto truth = [&](double t) { return 800.0 + c.driftHzPerS * t; };
    std::mt19937 random(7);
    std::normal_distribution<double> gauss;
    // Dots and dashes at about 20 WPM, 0 dB over the noise in 2500 Hz.
    const double amplitude = std::sqrt(2.0);
    const double sigma = 1.0 / std::sqrt(2500.0 / (Rate / 2.0));
    std::vector<std::complex<float>> audio;
    double phase = 0.0;
    for (int i = 0; i < int(Seconds * Rate); ++i) {
        const double t = i / Rate;
        phase += 2.0 * std::numbers::pi * truth(t) / Rate;
        const bool keyed = std::fmod(t, 0.48) < 0.24 && (t < c.pauseFrom || t >= c.pauseTo);
        audio.emplace_back(float(0.05 * ((keyed ? amplitude * std::sin(phase) : 0.0) + sigma * gauss(random))), 0.0f);
    }
    FrontEndSettings settings;
    settings.WorkingRate = int(Rate);
    ToneFrontEnd frontEnd(settings);
    std::vector<std::complex<float>> baseband;
    std::vector<float> pitch;
    for (std::size_t at = 0; at < audio.size(); at += 1000)
        frontEnd.Push(std::span(audio).subspan(at, 1000), baseband, pitch);
    frontEnd.Flush(baseband, pitch);

    const double rate = ToneFrontEnd::BasebandRate;
    double worstPause = 0.0, worstAfter = 0.0;
    for (std::size_t i = 0; i < pitch.size(); ++i) {
        const double t = double(i) / rate;
        const double off = std::abs(pitch[i] - truth(t));
        if (t > c.pauseFrom && t < c.pauseTo)
            worstPause = std::max(worstPause, off);
        else if (t > c.pauseTo + 1.0 && t < Seconds - 1.0)
            worstAfter = std::max(worstAfter, off);
    }
    // A tone's keying sidebands at 20 WPM are about 10 Hz wide.
    EXPECT_LT(worstPause, 10.0);
    EXPECT_LT(worstAfter, 5.0);
}

INSTANTIATE_TEST_SUITE_P(Pauses, TrackerPause,
                         testing::Values(PauseCase{"SteadyToneTenSeconds", 0.0, 6.0, 16.0},
                                         PauseCase{"DriftingToneThreeSeconds", 10.0, 8.0, 11.0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
