// What a recording's samples held that its reader should be told, in the
// words both qire-decode (after the file's name) and the window's status
// line use: samples set to silence and where, a silent recording, clipping.
#pragma once

#include "qire/audio/sample_guard.h"

#include <string>

namespace qire::reception {

// Clipping is said once more than this share of the values is clipped.
inline constexpr int ClippedPercentSaid = 1;

// The sentences for `report`; each is empty when there is nothing to say.
struct SampleProblemTexts {
    std::string Replaced;  // "12 samples at 37.2 s were not numbers and were set to silence"
    std::string Level;     // "the recording is silent", "N % of the recording is clipped; ..."
};

// A reading that failed says its own failure in place of the level (the
// caller puts it between the two).
SampleProblemTexts SampleProblems(const audio::SampleReport& report, bool readFailed = false);

}  // namespace qire::reception
