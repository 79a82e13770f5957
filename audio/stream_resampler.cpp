// libsoxr behind StreamResampler.
#include "qire/audio/stream_resampler.h"

#include <soxr.h>

#include <stdexcept>

namespace qire::audio {

struct StreamResampler::Handle {
    soxr_t soxr = nullptr;
    ~Handle()
    {
        if (soxr != nullptr)
            soxr_delete(soxr);
    }
};

StreamResampler::StreamResampler(int inputRate, int outputRate)
    : handle_(std::make_unique<Handle>()), inputRate_(inputRate)
{
    if (inputRate == outputRate)
        return;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, 0);
    soxr_error_t failed = nullptr;
    handle_->soxr = soxr_create(inputRate, outputRate, 1, &failed, &io, &quality, nullptr);
    if (failed != nullptr || handle_->soxr == nullptr)
        throw std::runtime_error("cannot resample from this rate");
}

StreamResampler::~StreamResampler() = default;

void StreamResampler::Process(std::span<const std::complex<float>> in, std::vector<std::complex<float>>& out)
{
    if (handle_->soxr == nullptr) {
        out.insert(out.end(), in.begin(), in.end());
        return;
    }
    in_.resize(in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        in_[i] = in[i].real();
    // Enough room for the whole block at the output rate, plus what soxr held back.
    out_.resize(in.size() + 1024);
    std::size_t taken = 0;
    while (taken < in_.size()) {
        std::size_t used = 0;
        std::size_t made = 0;
        soxr_process(handle_->soxr, in_.data() + taken, in_.size() - taken, &used, out_.data(), out_.size(), &made);
        for (std::size_t i = 0; i < made; ++i)
            out.emplace_back(out_[i], 0.0f);
        taken += used;
        if (used == 0 && made == 0)
            break;
    }
}

}  // namespace qire::audio
