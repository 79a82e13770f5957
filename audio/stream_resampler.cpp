/*
 * Converts blocks of samples to another rate through a one-channel resampler, and appends the
 * result to what the caller's vector already holds.
 */
#include "qire/audio/stream_resampler.h"

#include <stdexcept>

namespace qire::audio {

StreamResampler::StreamResampler(int inputRate, int outputRate)
    : resampler_(inputRate, outputRate, 1), inputRate_(inputRate), sameRate_(inputRate == outputRate)
{
    if (!resampler_.Ok())
        throw std::runtime_error("cannot resample from this rate");
}

void StreamResampler::Process(std::span<const std::complex<float>> in, std::vector<std::complex<float>>& out)
{
    // Equal rates copy the input whole, imaginary part included; the path below resamples the real
    // part and writes zero as the imaginary one.
    if (sameRate_) {
        out.insert(out.end(), in.begin(), in.end());
        return;
    }
    in_.resize(in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        in_[i] = in[i].real();
    out_.clear();
    resampler_.Process(in_, out_);
    for (const float sample : out_)
        out.emplace_back(sample, 0.0f);
}

}  // namespace qire::audio
