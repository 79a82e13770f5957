// One decoded sign with where and how it was heard: what the decoder hands
// to its caller, sign by sign.
#pragma once

#include <string>

namespace qire::morse {

struct DecodedSign {
    // A letter, '?' for a sign the decoder is not sure of, " " between
    // words, "\n" at the end of a frame line.
    std::string Text;
    double StartSeconds = 0.0;  // from the beginning of the recording
    double EndSeconds = 0.0;
    double PitchHz = 0.0;
    double Wpm = 0.0;
    double SnrDb = 0.0;         // key-down tone over noise in 2500 Hz
    double Confidence = 0.0;    // probability that Text is right, 0 to 1
    // A sign of a frame's line: its marker, fields and line end, which the
    // decoder gives out together.
    bool InFrame = false;
    // A frame's digit: the decoder's most likely reading, also when Text is
    // "?" for lack of confidence (then Confidence is that reading's); 0 for
    // every other sign. What the confidences are calibrated against.
    char Likely = 0;
};

}  // namespace qire::morse
