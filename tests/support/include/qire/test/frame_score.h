// Scores decoded beacon text against the frames that were sent: frames
// decoded whole, and frames decoded "ok" with a wrong byte. For the audio
// decoder's tests and benchmarks; no program that users run has it.
#pragma once

#include "qire/synth/beacon_pass.h"

#include <string_view>
#include <vector>

namespace qire::test {

struct FrameScore {
    int Sent = 0;
    int Whole = 0;   // decoded, every byte right
    int Wrong = 0;   // decoded as a good frame, but not one that was sent
    int Garbled = 0; // marker seen, frame not good
};

// Splits the text into lines and "HI HI"/"HIHI" pieces as pasted text is,
// decodes each piece and matches the good frames against `sent`.
FrameScore ScoreText(std::string_view text, const std::vector<synth::FrameBytes>& sent);

}  // namespace qire::test
