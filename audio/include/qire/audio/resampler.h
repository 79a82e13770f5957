// libsoxr behind one class: interleaved float samples of one or more
// channels from one rate to another, block by block, at the quality every
// recording and sound card gets. RecordingReader and StreamResampler both
// resample through it. Equal rates pass the samples through as they are.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace qire::audio {

class Resampler {
public:
    Resampler(int inputRate, int outputRate, unsigned channels);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // False when libsoxr refused the rates: nothing will come out.
    bool Ok() const { return ok_; }

    // Appends to `out` every frame that `in` (whole frames, interleaved)
    // makes so far. False when libsoxr failed.
    bool Process(std::span<const float> in, std::vector<float>& out);
    // At the end of the input: appends the frames libsoxr still holds.
    bool Flush(std::vector<float>& out);

private:
    bool Run(const float* in, std::size_t frames, std::vector<float>& out);

    struct Handle;
    std::unique_ptr<Handle> handle_;
    unsigned channels_;
    double ratio_;
    bool ok_ = true;
};

}  // namespace qire::audio
