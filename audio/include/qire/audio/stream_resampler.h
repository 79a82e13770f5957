// Live audio at the sound card's rate to the decoder's working rate, block by
// block: the same Resampler as recordings go through, for complex samples
// of a stream that has no end known in advance. Real audio only.
#pragma once

#include "qire/audio/resampler.h"

#include <complex>
#include <span>
#include <vector>

namespace qire::audio {

class StreamResampler {
public:
    // Throws std::runtime_error when the rates cannot be resampled.
    StreamResampler(int inputRate, int outputRate);

    // Appends the output-rate samples that `in` (real parts taken) makes to
    // `out`. With equal rates the samples are copied as they are.
    void Process(std::span<const std::complex<float>> in, std::vector<std::complex<float>>& out);

    int InputRate() const { return inputRate_; }

private:
    Resampler resampler_;
    int inputRate_;
    bool sameRate_;
    std::vector<float> in_;
    std::vector<float> out_;
};

}  // namespace qire::audio
