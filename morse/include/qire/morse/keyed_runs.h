// Keying read element by element from its key-down and key-up runs, for
// keying whose elements wander too far for a grid of dot slots (a hand, a
// jittery keyer, dashes of any length) while it is well over the noise.
// Each run is cut where the tone's amplitude crosses half its key-down one
// and judged against the lengths the runs themselves gather at: dots and
// dashes; gaps inside a sign, between letters and between words. A run
// far from the length it is nearest to, between two of them, at a level
// between key-up and key-down or broken by a flicker makes the signs it
// touches unsure: such keying gives "?", never another sign.
#pragma once

#include "qire/morse/baseband_ring.h"

#include <vector>

namespace qire::morse {

struct KeyedSign {
    char Letter = 0;  // the alphabet's, '?' for an element pattern it lacks; 0 for a word gap
    // A letter: that its elements and the gaps inside it were told right.
    // A word gap: that it is one (not a letter gap).
    double Confidence = 0.0;
    // A letter: that the gap after it was told right (inside a sign, a
    // letter or a word gap), and that whether it ends a word was: where a
    // reading is placed by its word gaps (a frame's fields), an unsure one
    // leaves where the rest lies unknown.
    double GapAfter = 0.0;
    double WordAfter = 0.0;
    double Start = 0.0;  // baseband positions
    double End = 0.0;
};

struct KeyedRunsReading {
    // The first and last run of the stretch are cut by its ends: the signs
    // start at the first key-down after a letter or word gap (the first
    // run counts as one when it is as long), and end with the last letter
    // whose gap after it was heard as long as a letter gap.
    std::vector<KeyedSign> Signs;
    double Dot = 0.0;         // the keying's dot, baseband samples
    double DashDots = 0.0;    // its dash, in dots
    double GapStretch = 1.0;  // its letter gaps over three dots
    double Level = 1.0;       // its key-down level over the one given
    double Wander = 0.0;      // the spread of its dots' lengths (their logarithm's) beyond what measuring makes
    double Fading = 0.0;      // the spread of its key-down runs' levels, as a share of the level
    double KeyedTo = 0.0;     // where the last key-down of the stretch ends (`to` when it runs on)
    bool Read = false;        // false: too few runs, or no clear dots and dashes
};

// [from, to) of `history`; `slot` the dot length, `noise` and `signal` the
// key-up slot energy and the key-down energy over it, as measured on the
// keying (a clock, a marker).
KeyedRunsReading ReadKeyedRuns(const BasebandRing& history, double from, double to, double slot, double noise,
                               double signal);

}  // namespace qire::morse
