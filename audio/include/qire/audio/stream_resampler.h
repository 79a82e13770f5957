// Live audio at the sound card's rate to the decoder's working rate, block by
// block, through libsoxr: the same resampling as recordings get, for a
// stream that has no end known in advance. Real audio only.
#pragma once

#include <complex>
#include <memory>
#include <span>
#include <vector>

namespace qire::audio {

class StreamResampler {
public:
    StreamResampler(int inputRate, int outputRate);
    ~StreamResampler();
    StreamResampler(const StreamResampler&) = delete;
    StreamResampler& operator=(const StreamResampler&) = delete;

    // Appends the output-rate samples that `in` (real parts taken) makes to
    // `out`. With equal rates the samples are copied as they are.
    void Process(std::span<const std::complex<float>> in, std::vector<std::complex<float>>& out);

    int InputRate() const { return inputRate_; }

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
    int inputRate_;
    std::vector<float> in_;
    std::vector<float> out_;
};

}  // namespace qire::audio
