// Where and how a frame decoded from audio was heard: its time in the
// recording, the tone, speed and signal-to-noise ratio it was decoded at,
// and how sure the decoder is of it.
#pragma once

namespace qire {

struct HeardAt {
    double StartSeconds = 0.0;  // from the beginning of the recording: the marker's first sign
    double EndSeconds = 0.0;    // the frame's last sign
    double PitchHz = 0.0;
    double Wpm = 0.0;
    double SnrDb = 0.0;         // key-down tone power over noise power in 2500 Hz
    double Confidence = 0.0;    // the frame's probability of being right as decoded, 0 to 1
};

}  // namespace qire
