/*
 * Builds WAV files in memory: the header's numbers are written low byte first whatever the host's
 * order, and the samples follow as they lie in memory.
 */
#include "qire/test/wav_bytes.h"

namespace qire::test {
namespace {

std::string LittleEndian(std::uint32_t value, int bytes)
{
    std::string text;
    for (int i = 0; i < bytes; ++i)
        text += static_cast<char>((value >> (8 * i)) & 0xFF);
    return text;
}

}  // namespace

std::string WavHeader(std::uint32_t rate, std::uint32_t dataBytes, WavFormat format, std::uint32_t channels)
{
    // Bytes of one sample over all channels: two of floats give 8, and 8 * 8 / 2 gives back 32
    // bits below. `channels` must not be 0.
    const std::uint32_t bytes = (format == WavFormat::Float32 ? 4 : 2) * channels;
    // 36 is the 44-byte header less the RIFF tag and its size field.
    return "RIFF" + LittleEndian(36 + dataBytes, 4) + "WAVEfmt " + LittleEndian(16, 4) +
           LittleEndian(static_cast<std::uint32_t>(format), 2) + LittleEndian(channels, 2) + LittleEndian(rate, 4) +
           LittleEndian(rate * bytes, 4) + LittleEndian(bytes, 2) + LittleEndian(8 * bytes / channels, 2) + "data" +
           LittleEndian(dataBytes, 4);
}

std::string FloatWav(std::uint32_t rate, const std::vector<float>& samples)
{
    const auto bytes = static_cast<std::uint32_t>(samples.size() * sizeof(float));
    std::string wav = WavHeader(rate, bytes, WavFormat::Float32);
    wav.append(reinterpret_cast<const char*>(samples.data()), bytes);
    return wav;
}

}  // namespace qire::test
