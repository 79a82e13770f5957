#include "qire/audio/resampler.h"

#include <soxr.h>

namespace qire::audio {

struct Resampler::Handle {
    soxr_t soxr = nullptr;
    ~Handle()
    {
        if (soxr != nullptr)
            soxr_delete(soxr);
    }
};

Resampler::Resampler(int inputRate, int outputRate, unsigned channels)
    : handle_(std::make_unique<Handle>()), channels_(channels),
      ratio_(inputRate > 0 ? static_cast<double>(outputRate) / inputRate : 1.0)
{
    if (inputRate == outputRate)
        return;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    // Medium quality: its pass band reaches far beyond the beacon's tones.
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, 0);
    soxr_error_t failed = nullptr;
    handle_->soxr = soxr_create(inputRate, outputRate, channels, &failed, &io, &quality, nullptr);
    ok_ = failed == nullptr && handle_->soxr != nullptr;
}

Resampler::~Resampler() = default;

bool Resampler::Process(std::span<const float> in, std::vector<float>& out)
{
    if (!ok_)
        return false;
    if (handle_->soxr == nullptr) {
        out.insert(out.end(), in.begin(), in.end());
        return true;
    }
    return Run(in.data(), in.size() / channels_, out);
}

bool Resampler::Flush(std::vector<float>& out)
{
    if (!ok_)
        return false;
    if (handle_->soxr == nullptr)
        return true;
    return Run(nullptr, 0, out);
}

// Feeds `frames` (none and a null pointer: the end of the input) until
// libsoxr has taken them all and has nothing more to give for now; libsoxr
// holds input back while the room given for its output is full.
bool Resampler::Run(const float* in, std::size_t frames, std::vector<float>& out)
{
    std::size_t taken = 0;
    for (;;) {
        const std::size_t room = static_cast<std::size_t>(static_cast<double>(frames - taken) * ratio_) + 1024;
        const std::size_t at = out.size();
        out.resize(at + room * channels_);
        std::size_t used = 0;
        std::size_t made = 0;
        const soxr_error_t failed =
            in == nullptr ? soxr_process(handle_->soxr, nullptr, 0, nullptr, out.data() + at, room, &made)
                          : soxr_process(handle_->soxr, in + taken * channels_, frames - taken, &used,
                                         out.data() + at, room, &made);
        out.resize(at + made * channels_);
        if (failed != nullptr)
            return false;
        taken += used;
        if (used == 0 && made == 0)
            return true;
        if (in != nullptr && taken == frames && made < room)
            return true;
    }
}

}  // namespace qire::audio
