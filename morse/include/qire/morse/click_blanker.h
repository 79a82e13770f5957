// A blanker for clicks (static crashes, ignition, a switch): a sample far
// louder than the samples within 2.5 ms around it is an impulse, never a
// tone (a tone of 200 Hz or more reaches its peak within half a period),
// and is set to 0 before the tone search and mixing see it. One such
// sample, 40 dB over the beacon, would otherwise fill dot slots in every
// band with energy for the length of the low-pass filter.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <span>
#include <vector>

namespace qire::morse {

class ClickBlanker {
public:
    // Samples come out this many samples late.
    static constexpr std::size_t Reach = 20;  // 2.5 ms at 8 kHz

    // Appends the samples that are Reach old to `out`, blanked.
    void Process(std::span<const std::complex<float>> in, std::vector<std::complex<float>>& out);
    // Appends the last Reach samples.
    void Flush(std::vector<std::complex<float>>& out);

    std::size_t Blanked() const { return blanked_; }

private:
    static constexpr std::size_t Window = 2 * Reach + 1;

    void Push(std::complex<float> s);
    void Emit(std::vector<std::complex<float>>& out);

    // A ring of the samples around the next one to give out, and their powers.
    std::array<std::complex<float>, Window> held_{};
    std::array<float, Window> power_{};
    std::size_t first_ = 0;
    std::size_t count_ = 0;
    std::size_t blanked_ = 0;
    bool started_ = false;
};

}  // namespace qire::morse
