// Where and how a frame decoded from audio was heard: its time in the
// recording and the tone, speed and signal-to-noise ratio it was decoded at.
#pragma once

namespace qire {

struct HeardAt {
    double StartSeconds = 0.0;  // from the beginning of the recording: the marker's first sign
    double EndSeconds = 0.0;    // the frame's last sign
    double PitchHz = 0.0;
    double Wpm = 0.0;
    double SnrDb = 0.0;         // key-down tone power over noise power in 2500 Hz
};

}  // namespace qire
