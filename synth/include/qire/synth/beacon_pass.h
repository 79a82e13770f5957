// Random beacon passes shaped like a real log: frames of eleven random
// bytes behind the marker, separated by "HI HI" or a "DIGI ON/OFF" word,
// with now and then a call or a test line between them. The known frames
// come with the text, so a decode can be scored.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qire::synth {

using FrameBytes = std::array<std::uint8_t, 11>;

struct BeaconPass {
    std::string Text;                 // what the beacon keys, frames on their own lines
    std::vector<FrameBytes> Frames;   // in the order sent
};

// "DE QX0TLM QIRE 89 CF ..." for the bytes.
std::string FrameText(const FrameBytes& bytes);

// `frames` frames; `extras` allows calls, test lines and trailer words.
BeaconPass RandomPass(std::uint64_t seed, int frames, bool extras = true);

}  // namespace qire::synth
