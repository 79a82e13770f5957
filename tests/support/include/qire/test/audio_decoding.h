// Audio decoded as the tests of the audio decoder take it: a recording read
// whole, a synthesised pass or samples through the Morse decoder (its signs,
// their text and the frames they make, as the receiver makes them).
#pragma once

#include "qire/audio/recording_reader.h"
#include "qire/telemetry/frame_builder.h"
#include "qire/morse/cw_decoder.h"
#include "qire/synth/beacon_synth.h"

#include <complex>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace qire::test {

// Everything the reader gives, read `block` samples at a time.
std::vector<std::complex<float>> ReadAll(audio::RecordingReader& reader, std::size_t block = 1000);

// The text of the signs, in order.
std::string TextOf(const std::vector<morse::DecodedSign>& signs);

// The decoder's settings as the receiver gives them: at the working rate.
morse::DecoderSettings WorkingDecoderSettings();

// A synthesiser's pass into `decoder`, rendered and decoded `block` samples
// at a time (I/Q as complex samples), its signs appended to `signs`; not
// finished. `afterBlock` is told the samples fed so far after each block.
// The synthesiser must render at the working rate.
void FeedSynth(synth::BeaconSynth& beacon, morse::CwDecoder& decoder, std::vector<morse::DecodedSign>& signs,
               std::size_t block = 4096, const std::function<void(std::int64_t fed)>& afterBlock = {});

struct Decoded {
    std::vector<morse::DecodedSign> Signs;
    std::string Text;
    std::vector<Frame> Frames;
};

// `samples` at the working rate through a CwDecoder, `block` samples at a
// time (0: all at once), finished; their signs to frames by SignFrames.
Decoded DecodeSamples(std::span<const std::complex<float>> samples, std::size_t block = 0,
                      const morse::DecoderSettings& settings = WorkingDecoderSettings());
// The same for real samples.
Decoded DecodeSamples(std::span<const float> samples, std::size_t block = 0,
                      const morse::DecoderSettings& settings = WorkingDecoderSettings());

}  // namespace qire::test
