// What the decoding thread tells the window, a few times a second: the text
// decoded since the last update, the waterfall's new columns and what the
// decoder follows (pitch, speed, SNR), the input level and the buffer.
#pragma once

#include "qire/telemetry/frame_store.h"
#include "qire/telemetry/heard_at.h"
#include "qire/listen/band_power.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace qire::listen {

// A frame whose last sign came in this update, with where it was heard.
struct HeardFrame {
    std::int64_t Number = 0;  // among the frames of the decoded text, from 1
    FrameRecord Record;
    HeardAt Heard;
};

struct DecodeUpdate {
    QString Text;
    std::vector<HeardFrame> Frames;
    std::vector<SpectrumColumn> Columns;
    double Seconds = 0.0;          // audio decoded so far
    double PitchHz = 0.0;
    bool PitchPinned = false;
    double Wpm = 0.0;              // 0 until a frame was found
    double SnrDb = 0.0;
    double LevelDb = -120.0;       // input level, dB of full scale (RMS)
    double BufferedSeconds = 0.0;  // audio waiting for the decoder
    double DroppedSeconds = 0.0;   // audio dropped because the decoder fell behind
    QString ReplacedSamples;       // input samples set to silence, and where (empty: none)
};

}  // namespace qire::listen
