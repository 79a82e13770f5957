// The waterfall's columns: every tenth of a second of working-rate audio, a
// spectrum of 200 to 2500 Hz (FFTW) in Rows bands, each a brightness of 0 to
// 255 over the band's noise floor. Plain C++.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace qire::listen {

struct SpectrumColumn {
    static constexpr int Rows = 96;
    static constexpr double LowHz = 200.0;
    static constexpr double HighHz = 2500.0;
    double Seconds = 0.0;                 // where in the audio the column ends
    double PitchHz = 0.0;                 // the tone the decoder follows, 0 for none
    std::array<std::uint8_t, Rows> Level{};  // row 0 is LowHz

    static double RowHz(int row) { return LowHz + (HighHz - LowHz) * (row + 0.5) / Rows; }
    static int RowOf(double hz) { return int((hz - LowHz) / (HighHz - LowHz) * Rows); }
};

class BandPower {
public:
    static constexpr double ColumnSeconds = 0.1;

    explicit BandPower(int workingRate);
    ~BandPower();
    BandPower(const BandPower&) = delete;
    BandPower& operator=(const BandPower&) = delete;

    // Takes the next samples and appends the columns they complete.
    void Process(std::span<const std::complex<float>> samples, double pitchHz, std::vector<SpectrumColumn>& out);
    // The strongest tone within `within` Hz of `hz` in the spectrum of the
    // last second or so: where a click on the waterfall meant to pin. `hz`
    // itself before any spectrum was taken.
    double PeakNear(double hz, double within) const;

private:
    struct Plan;
    std::unique_ptr<Plan> plan_;
    int rate_;
    std::size_t hop_;
    std::vector<std::complex<float>> history_;  // the last FFT length of samples
    std::size_t sinceColumn_ = 0;
    std::uint64_t taken_ = 0;
    std::vector<float> window_;
    double floorDb_ = -200.0;
    std::vector<double> average_;  // power per bin, followed over about a second
};

}  // namespace qire::listen
