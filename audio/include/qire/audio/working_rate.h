// The rate at which every recording and sound card is decoded. 8 kHz
// carries the beacon's tones (200 to 2500 Hz) with room to spare and keeps
// every later step cheap.
#pragma once

namespace qire::audio {

inline constexpr int WorkingRate = 8000;

}  // namespace qire::audio
