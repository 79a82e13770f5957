// Writes synthesised audio to a file through libsndfile, for fixtures, the
// benchmark and the sample recording.
#pragma once

#include "qire/synth/beacon_synth.h"

#include <string>

namespace qire::synth {

enum class FileKind { Wav16, WavFloat, Flac, OggVorbis, OggOpus, Mp3 };

// Renders the whole synthesiser into `path` block by block. False when the
// file cannot be written or the format is not available.
bool WriteRecording(const std::string& path, BeaconSynth& synth, int sampleRate, FileKind kind,
                    double vorbisQuality = 0.4);

}  // namespace qire::synth
