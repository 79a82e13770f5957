// WAV files made byte by byte, for what a synthesiser would not write:
// headers that lie, odd formats, samples that are not numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qire::test {

enum class WavFormat : std::uint16_t { Pcm16 = 1, Float32 = 3 };

// The 44-byte header of a WAV file announcing `dataBytes` of samples.
std::string WavHeader(std::uint32_t rate, std::uint32_t dataBytes, WavFormat format = WavFormat::Pcm16,
                      std::uint32_t channels = 1);

// A whole WAV file of one channel of 32-bit floats at `rate`, which keeps
// every value as it is (NaN, infinity, beyond full scale).
std::string FloatWav(std::uint32_t rate, const std::vector<float>& samples);

}  // namespace qire::test
