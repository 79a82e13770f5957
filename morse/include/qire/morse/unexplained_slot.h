// A slot on a reading's path that the reading does not explain: key up but
// loud (a dash longer than three dots, a gap shorter than the clock's,
// another signal, a clock that is off), or key down but far quieter than
// the level around it where noise cannot make it so (a null). The sign it
// belongs to is then unsure however well it scored: the audio does not fit
// the model there, and a confident reading of it would be a guess. Noise
// alone makes a loud key-up slot about once in 10^5 slots (energy over
// noise exp(-11.5)), a quiet key-down slot at the level below less often
// still. The field trellis and the free text both judge their readings so.
#pragma once

#include <algorithm>

namespace qire::morse {

inline constexpr double LoudKeyUp = 11.5;         // energy over noise
inline constexpr double LoudShare = 0.1;          // ... and over this share of the level (a third of a slot's overlap)
inline constexpr double QuietShare = 0.1;         // key-down energy under this share of the level ...
inline constexpr double QuietFromLevel = 50.0;    // ... counts where the level is at least this
inline constexpr double MisfitConfidence = 1e-3;  // such a sign's confidence is scaled by this
// A slot that a sign fills in part: its share of a dot, and this much for
// the keying's edges and the filter's ringing, squared, is the most of the
// level it may hold (a half-filled slot 0.64, well under a full one).
inline constexpr double PartMargin = 0.3;

// `energy` over noise of a slot the reading keys `filled` eighths of (0 to
// 8), at key-down `level`; `quietLevel` the least a key-down slot there may
// hold as the model has it (the level, or a spin null's floor).
inline bool Unexplained(double energy, int filled, double level, double quietLevel)
{
    const double part = filled / 8.0 + PartMargin;
    if (filled <= 4 && energy > std::max(LoudKeyUp, 1.0 + std::max(LoudShare, part * part) * level))
        return true;
    return filled == 8 && quietLevel >= QuietFromLevel && energy < 1.0 + QuietShare * quietLevel;
}

}  // namespace qire::morse
