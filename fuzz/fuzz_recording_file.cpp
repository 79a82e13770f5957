// Any bytes as a recording file: the content sniffing, then the reader
// (libsndfile's formats, the sample guard, channel mixing or I/Q, the
// resampler) to the end, in blocks whose size the input picks. The first
// byte picks I/Q and the block size; the rest is the file.
//
// Besides no crash, no sanitizer finding and time and memory within
// libFuzzer's limits: a file that does not open gives a reason and no
// samples; one that opens has a rate in range and hands out only finite
// samples, never more per call than asked, and says why it ended when it
// ended early.
#include "qire/audio/audio_content.h"
#include "qire/audio/recording_reader.h"

#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

using namespace qire;

namespace {

namespace fs = std::filesystem;

// Enough to reach the end of any file the fuzzer makes; a header that
// announces more is read only this far.
constexpr std::size_t MostSamples = 1 << 22;

const fs::path& WorkFile()
{
    static const fs::path file = [] {
        const fs::path made = fs::temp_directory_path() / ("qire-fuzz-recording-" + std::to_string(::getpid()));
        std::atexit([] { std::error_code ignored; fs::remove(WorkFile(), ignored); });
        return made;
    }();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool iq = (data[0] & 1) != 0;
    const std::size_t block = std::size_t(data[0] >> 1) * 61 + 1;
    const std::span<const unsigned char> content(data + 1, size - 1);
    (void)audio::LooksLikeAudio(content);
    {
        std::ofstream out(WorkFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    }

    audio::RecordingReader reader;
    const audio::ReadError opened =
        reader.Open(WorkFile().string(), iq ? audio::ChannelUse::IQ : audio::ChannelUse::Mixed);
    std::vector<std::complex<float>> samples(block);
    if (opened != audio::ReadError::None) {
        if (reader.Error() != opened || reader.Read(samples) != 0)
            std::abort();
        return 0;
    }
    const audio::RecordingInfo& info = reader.Info();
    if (info.SampleRate < audio::MinSampleRate || info.SampleRate > audio::MaxSampleRate || info.Channels < 1 ||
        (iq && info.Channels != 2))
        std::abort();
    std::size_t total = 0;
    while (total < MostSamples) {
        const std::size_t n = reader.Read(samples);
        if (n > samples.size())
            std::abort();
        if (n == 0)
            break;
        for (std::size_t i = 0; i < n; ++i) {
            if (!std::isfinite(samples[i].real()) || !std::isfinite(samples[i].imag()) ||
                (!iq && samples[i].imag() != 0.0f))
                std::abort();
        }
        total += n;
    }
    // Every value the file held was seen by the guard, and counted.
    const audio::SampleReport& report = reader.Report();
    if (report.Values != report.Frames * std::uint64_t(info.Channels) ||
        report.NotNumbers.Count + report.OutOfRange.Count > report.Values)
        std::abort();
    return 0;
}
