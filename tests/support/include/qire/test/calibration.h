// Calibration of the audio decoder's confidences against the frames that
// were sent: each frame's digits as the decoder read them (its most likely
// letter and that letter's confidence) are matched by time to the frame the
// synthesiser keyed there, and the predicted error (1 - confidence) is
// binned against the observed one, for digits, fields (two digits) and
// whole frames (22 digits). For bench/audio; no program users run has it.
#pragma once

#include "qire/morse/decoded_sign.h"
#include "qire/synth/beacon_pass.h"

#include <array>
#include <string>
#include <vector>

namespace qire::test {

// A frame sent and when its first digit started keying, in seconds.
struct SentFrame {
    synth::FrameBytes Bytes{};
    double FieldsStart = 0.0;
};

// The frames of a pass with their times, keyed from `leadSeconds` on at
// `dotSeconds` a slot (the synthesiser's timing).
std::vector<SentFrame> SentFrames(const synth::BeaconPass& pass, double leadSeconds, double dotSeconds);

class Calibration {
public:
    struct Bin {
        double Low = 0.0, High = 0.0;  // predicted error in [Low, High)
        int Count = 0;
        double Predicted = 0.0;        // sum of predicted errors
        int Errors = 0;
    };
    enum Kind { Digit, Field, Frame, Kinds };

    Calibration();
    // The decoded frames among `signs` (a decoder's output, in order); a
    // frame with no frame sent within a few seconds counts as all wrong.
    void Add(const std::vector<morse::DecodedSign>& signs, const std::vector<SentFrame>& sent);
    const std::vector<Bin>& Bins(Kind kind) const { return bins_[kind]; }
    // Rows "digits 1e-3..1e-2 n=… predicted=… observed=…", one per bin with events.
    std::string Table() const;

private:
    void Count(Kind kind, double predictedError, bool wrong);
    std::array<std::vector<Bin>, Kinds> bins_;
};

}  // namespace qire::test
