// Recognises a recording by its first bytes, so that a caller can route a
// file to the audio decoder or to the text reader without trusting its name.
#pragma once

#include <cstddef>
#include <span>

namespace qire::audio {

// How many leading bytes LooksLikeAudio wants to see (fewer is allowed).
inline constexpr std::size_t ContentProbeSize = 12;

// True when the bytes start like a container libsndfile reads: RIFF/RF64
// WAVE, FLAC, Ogg, AIFF, AU, CAF, W64, or MP3 (ID3 tag or MPEG frame sync).
bool LooksLikeAudio(std::span<const unsigned char> head);

}  // namespace qire::audio
