/*
 * Turns audio, from a recording, a synthesizer or plain samples, into decoded signs, their text
 * and frames for the tests. Samples go through a CwDecoder block by block; the signs it appends
 * are joined to text and fed to SignFrames, which hands back frames through a callback. Real audio
 * is widened to complex with a zero imaginary part, so both kinds take the same path. The decoder
 * must be finished before its signs are used, and SignFrames before its frames are.
 */
#include "qire/test/audio_decoding.h"

#include "qire/morse/sign_frames.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qire::test {

// A read of 0 samples ends the loop, whether by the end or by an error, so the caller asks
// reader.Error() afterwards.
std::vector<std::complex<float>> ReadAll(audio::RecordingReader& reader, std::size_t block)
{
    std::vector<std::complex<float>> all, samples(block);
    while (const std::size_t n = reader.Read(samples))
        all.insert(all.end(), samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(n));
    return all;
}

std::string TextOf(const std::vector<morse::DecodedSign>& signs)
{
    std::string text;
    for (const morse::DecodedSign& sign : signs)
        text += sign.Text;
    return text;
}

morse::DecoderSettings WorkingDecoderSettings()
{
    morse::DecoderSettings settings;
    settings.WorkingRate = audio::WorkingRate;
    return settings;
}

// The decoder is not finished here: the caller can feed it more, and calls Finish itself.
void FeedSynth(synth::BeaconSynth& beacon, morse::CwDecoder& decoder, std::vector<morse::DecodedSign>& signs,
               std::size_t block, const std::function<void(std::int64_t fed)>& afterBlock)
{
    // The reader's resampling is tested with the reader: here the audio
    // comes at the decoder's rate.
    EXPECT_EQ(beacon.SampleRate(), audio::WorkingRate);
    const bool iq = beacon.Channels() == 2;
    std::vector<float> raw(block * static_cast<std::size_t>(beacon.Channels()));
    std::vector<std::complex<float>> samples(block);
    std::int64_t fed = 0;
    while (const std::size_t n = beacon.Render(raw)) {
        for (std::size_t i = 0; i < n; ++i)
            samples[i] = iq ? std::complex<float>(raw[2 * i], raw[2 * i + 1]) : std::complex<float>(raw[i], 0);
        decoder.Process(std::span(samples.data(), n), signs);
        fed += static_cast<std::int64_t>(n);
        if (afterBlock)
            afterBlock(fed);
    }
}

Decoded DecodeSamples(std::span<const std::complex<float>> samples, std::size_t block,
                      const morse::DecoderSettings& settings)
{
    Decoded out;
    morse::CwDecoder decoder(settings);
    // Block 0 means all samples in one call. Otherwise the last piece may be short: 7000 samples
    // in blocks of 3000 go in as 3000, 3000 and 1000.
    const std::size_t step = block == 0 ? std::max<std::size_t>(samples.size(), 1) : block;
    for (std::size_t at = 0; at < samples.size(); at += step)
        decoder.Process(samples.subspan(at, std::min(step, samples.size() - at)), out.Signs);
    decoder.Finish(out.Signs);
    out.Text = TextOf(out.Signs);
    morse::SignFrames frames([&](const Frame& frame, const HeardAt&) { out.Frames.push_back(frame); });
    for (const morse::DecodedSign& sign : out.Signs)
        frames.Feed(sign);
    frames.Finish();
    return out;
}

Decoded DecodeSamples(std::span<const float> samples, std::size_t block, const morse::DecoderSettings& settings)
{
    const std::vector<std::complex<float>> complex(samples.begin(), samples.end());
    return DecodeSamples(std::span<const std::complex<float>>(complex), block, settings);
}

}  // namespace qire::test
