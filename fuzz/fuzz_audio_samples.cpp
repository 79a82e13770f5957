// Any samples through the audio decoder as live audio takes them, through
// the receiver: the sample guard, the resampler from the input's rate to
// the working rate, the decoder and the decoders it starts on other tones,
// and the signs to frames, in blocks of changing size.
//
// Input: two bytes pick the sample rate, one the block sizes, one the
// mode. Raw mode (4 to 384 kHz): the rest are float samples of any bit
// pattern (NaN, Inf, denormals, huge values), repeated up to 16 times.
// Recipe mode (8 to 12 kHz): the rest are segments (kind, length, level)
// of audio that holds no keyed tone, up to 16 s long: silence, noise, a
// steady carrier, mains hum, clicks, DC, and runs of NaN, Inf, huge and
// denormal values over the noise.
//
// Besides no crash, no sanitizer finding and time and memory that stay in
// libFuzzer's limits: every sample the guard passes on is finite and in
// range, all the receiver reports stays finite, and no frame comes out
// whole, since nothing was keyed.
#include "qire/audio/sample_guard.h"
#include "qire/reception/receiver.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <span>
#include <vector>

using namespace qire;

namespace {

constexpr double MaxRecipeSeconds = 16.0;  // room for a frame at 40 WPM (12.3 s)

bool Finite(double v)
{
    return std::isfinite(v);
}

std::vector<std::complex<float>> RawSamples(const std::uint8_t* data, std::size_t size, int repeats)
{
    std::vector<std::complex<float>> samples;
    const std::size_t count = size / sizeof(float);
    samples.reserve(count * static_cast<std::size_t>(repeats));
    for (int r = 0; r < repeats; ++r) {
        for (std::size_t i = 0; i < count; ++i) {
            float v;
            std::memcpy(&v, data + i * sizeof(float), sizeof v);
            samples.emplace_back(v, 0.0f);
        }
    }
    return samples;
}

// Audio without keying, built from three-byte segments over a steady noise
// floor, with one steady carrier through all of it when the first segment asks.
std::vector<std::complex<float>> RecipeSamples(const std::uint8_t* data, std::size_t size, int rate)
{
    std::mt19937 random(size);
    std::normal_distribution<float> gauss(0.0f, 0.05f);
    std::vector<std::complex<float>> samples;
    const double carrierHz = size > 0 ? 200.0 + 10.0 * data[0] : 0.0;
    const float carrierLevel = size > 1 ? data[1] / 255.0f : 0.0f;
    std::size_t at = 0;
    for (std::size_t i = 2; i + 3 <= size; i += 3) {
        const int kind = data[i] % 10;
        const std::size_t length = std::size_t((data[i + 1] + 1) * rate / 8);
        const float level = static_cast<float>(std::pow(10.0, (data[i + 2] - 128) / 16.0));
        if (double(at + length) > MaxRecipeSeconds * rate)
            break;
        for (std::size_t n = 0; n < length; ++n, ++at) {
            const double t = double(at) / rate;
            float v = gauss(random) +
                      carrierLevel * static_cast<float>(std::sin(2.0 * std::numbers::pi * carrierHz * t));
            switch (kind) {
            case 0: v = 0.0f; break;                                                   // silence
            case 1: v += level * gauss(random); break;                                 // louder noise
            case 2: v += level * static_cast<float>(std::sin(2.0 * std::numbers::pi * 50.0 * t)); break;  // hum
            case 3: v += n % std::size_t(rate / 3 + 1) == 0 ? level : 0.0f; break;    // clicks
            case 4: v += level; break;                                                 // DC
            case 5: v = std::numeric_limits<float>::quiet_NaN(); break;
            case 6: v = n % 2 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity(); break;
            case 7: v = level * 1e30f; break;                                          // huge (or Inf)
            case 8: v = std::numeric_limits<float>::denorm_min() * float(n % 7); break;
            default: break;                                                            // the floor alone
            }
            samples.emplace_back(v, 0.0f);
        }
    }
    return samples;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const bool raw = (data[3] & 0x80) == 0;
    // Long recipes at the lower rates only, so that a run stays short.
    const int picked = data[0] | data[1] << 8;
    const int rate = raw ? 4000 + int(long(picked) * (384000 - 4000) / 65535) : 8000 + picked % (4000 + 1);
    const std::size_t blockBase = std::size_t(data[2]) * 37 + 1;
    std::vector<std::complex<float>> samples =
        raw ? RawSamples(data + 4, size - 4, (data[3] & 15) + 1) : RecipeSamples(data + 4, size - 4, rate);

    bool whole = false;
    reception::ReceiverSettings settings;
    settings.InputRate = rate;
    reception::Receiver receiver(settings, [&](const Frame& frame, const HeardAt& heard) {
        whole = whole || frame.Record.State == FrameState::Decoded;
        if (!Finite(heard.StartSeconds) || !Finite(heard.EndSeconds) || !Finite(heard.PitchHz) ||
            !Finite(heard.Wpm) || !Finite(heard.SnrDb) || !(heard.Confidence >= 0.0 && heard.Confidence <= 1.0))
            std::abort();
    });
    std::size_t block = blockBase;
    for (std::size_t i = 0; i < samples.size(); i += block, block = block * 5 % 4099 + 1) {
        const std::span<std::complex<float>> piece(samples.data() + i, std::min(block, samples.size() - i));
        receiver.Process(piece);
        for (const std::complex<float>& s : piece) {
            if (!std::isfinite(s.real()) || std::abs(s.real()) > audio::SampleGuard::OutOfRangeLevel)
                std::abort();  // the guard let a value through that no filter should see
        }
        const morse::DecoderStatus& status = receiver.Status();
        if (!Finite(status.PitchHz) || !Finite(status.Wpm) || !Finite(status.SnrDb) || !Finite(receiver.LevelDb()))
            std::abort();
    }
    receiver.Finish();
    if (whole)
        std::abort();  // a whole frame from audio that holds no keyed tone
    return 0;
}
