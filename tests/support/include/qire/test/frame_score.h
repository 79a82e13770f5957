// Scores decoded beacon text against the frames that were sent: frames
// decoded whole, frames decoded "ok" with a wrong byte, and partial frames
// (some fields unknown) whose known fields are all right or not. For the
// audio decoder's tests and benchmarks; no program that users run has it.
#pragma once

#include "qire/synth/beacon_pass.h"

#include <string_view>
#include <vector>

namespace qire::test {

struct FrameScore {
    int Sent = 0;
    int Whole = 0;   // decoded, every byte right
    int Wrong = 0;   // decoded as a good frame, but not one that was sent
    int Partial = 0;      // partial, every known field that of a frame sent
    int PartialWrong = 0; // partial, a known field that of no frame sent
    int Garbled = 0;      // marker seen, no field known (garbled, incomplete)
    // Fields of the frames shown "ok" or partial: known and matching a frame
    // sent that the frame was matched to, or known in a frame that agrees
    // with none (against the frame sent it agrees with most).
    int FieldsRight = 0;
    int FieldsWrong = 0;
};

// Splits the text into lines and "HI HI"/"HIHI" pieces as pasted text is,
// decodes each piece and matches the whole and partial frames against
// `sent` (each frame sent matched once).
FrameScore ScoreText(std::string_view text, const std::vector<synth::FrameBytes>& sent);

}  // namespace qire::test
