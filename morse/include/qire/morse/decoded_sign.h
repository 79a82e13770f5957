// One decoded sign with where and how it was heard: what the decoder hands
// to its caller, sign by sign.
#pragma once

#include <algorithm>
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
    // The part of Confidence that this sign shares with the other signs of
    // its frame that have one (that the fields lie where they were read):
    // a risk of them all together, which a product of their confidences
    // would count once for each. 1 where there is none.
    double Shared = 1.0;
    // A sign of a frame's line: its marker, fields and line end, which the
    // decoder gives out together.
    bool InFrame = false;
    // A frame's digit: the decoder's most likely reading, also when Text is
    // "?" for lack of confidence (then Confidence is that reading's); 0 for
    // every other sign. What the confidences are calibrated against.
    char Likely = 0;
};

// The probability that a set of signs is right together: the product of
// each one's own part, times the part they share taken once (the least of
// theirs: a sign with a smaller one shares every larger one too).
class JointConfidence {
public:
    void Add(const DecodedSign& sign)
    {
        own_ *= sign.Confidence / std::max(sign.Shared, 1e-12);
        shared_ = std::min(shared_, sign.Shared);
    }
    double Value() const { return std::min(1.0, own_ * shared_); }

private:
    double own_ = 1.0;
    double shared_ = 1.0;
};

}  // namespace qire::morse
