// Writes synthesised audio to a file through libsndfile, for fixtures, the
// benchmark and the sample recording.
#pragma once

#include "qire/synth/beacon_synth.h"

#include <string>

namespace qire::synth {

enum class FileKind { Wav16, WavFloat, Flac, OggVorbis, OggOpus, Mp3 };

// When a recording says it started, as recorders write it.
struct RecordingTags {
    std::string BextDate;  // a WAV's bext origination date "2026-12-01" (with BextTime); empty: no bext
    std::string BextTime;  // "10:22:33"
    std::string Date;      // the date tag (DATE comment, ICRD), as it stands; empty: none
};

// Renders the whole synthesiser into `path` block by block. False when the
// file cannot be written or the format is not available.
bool WriteRecording(const std::string& path, BeaconSynth& synth, int sampleRate, FileKind kind,
                    double vorbisQuality = 0.4, const RecordingTags& tags = {});

}  // namespace qire::synth
