// Random frames and the words a beacon sends around them.
#include "qire/synth/beacon_pass.h"

#include <random>

namespace qire::synth {

// Builds random test passes in which the keyed text and the known frame bytes agree. RandomPass
// draws each frame's bytes, stores them and keys the same bytes through FrameText, so a text line
// and its stored frame share one source.
std::string FrameText(const FrameBytes& bytes)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string text = "DE QX0TLM QIRE";
    for (std::uint8_t b : bytes) {
        text += ' ';
        text += Hex[b >> 4];
        text += Hex[b & 15];
    }
    return text;
}

BeaconPass RandomPass(std::uint64_t seed, int frames, bool extras)
{
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> pick(0, 99);
    static constexpr const char* Trailers[] = {" HI HI", " DIGI ON HI HI", " DIGI OFF", " HI HI", ""};
    BeaconPass pass;
    if (extras)
        pass.Text += "VVV VVV\nCQ CQ CQ DE QX0TLM QX0TLM K\n";
    for (int f = 0; f < frames; ++f) {
        FrameBytes bytes{};
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(byte(random));
        pass.Frames.push_back(bytes);
        pass.Text += FrameText(bytes);
        // Trailer and call draws use the same generator as the bytes, so for one seed, switching
        // extras shifts the bytes of frames after the first.
        pass.Text += extras ? Trailers[pick(random) % 5] : " HI HI";
        pass.Text += '\n';
        if (extras && pick(random) < 5)
            pass.Text += "CQ CQ CQ DE QX0TLM QX0TLM K\n";
    }
    return pass;
}

}  // namespace qire::synth
