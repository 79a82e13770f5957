// A sign's keying in eighths of a dot when the sender's dashes are not
// three dots long (a narrow filter, a keyer set so): the marker, the field
// trellis and the free text place a sign's key-down slots by it.
#pragma once

#include "qire/morse/gap_placement.h"

#include <cmath>
#include <string_view>
#include <vector>

namespace qire::morse {

inline constexpr double PlainDash = 3.0;  // dots of a dash as the standard keys it
inline constexpr double ShortestDash = 2.5;
inline constexpr double LongestDash = 4.0;

// A dash measured within 5 % of three dots is taken as three: a "0" keyed
// so drifts less than a dot from the plain one, which a sign's timing
// offsets take up, and a clock measured on a few dozen dashes is no surer.
inline double DashOrPlain(double dashDots)
{
    return std::abs(dashDots / PlainDash - 1.0) < 0.05 ? PlainDash : dashDots;
}

struct KeyedSpan {
    int Start;   // eighths of a dot from the sign's first key-down
    int Length;  // eighths
};

struct SignShape {
    std::vector<KeyedSpan> Elements;  // each element as keyed
    // The whole slots scored as key-down: a dot's own, and as many of a
    // dash as lie within it, in its middle (Length in slots here).
    std::vector<KeyedSpan> Runs;
    int Eighths = 0;  // from the first key-down to the last key-up
    bool Whole = true;  // every run starts on a whole dot
};

// `code` in '.' and '-', dashes `dashDots` long, one dot between elements.
SignShape ShapeOf(std::string_view code, double dashDots);

// Slots from the sign's first key-down to its last (a long dash's last in
// part), and the slots its runs may touch from any timing offset: one more
// when a run starts between whole dots (its offset may carry into the next
// slot).
inline int SlotsSpanned(const SignShape& shape)
{
    return (shape.Eighths + 7) / 8;
}
inline int ReachOf(const SignShape& shape)
{
    return SlotsSpanned(shape) + (shape.Whole ? 0 : 1);
}

// Eighths of [from, to) (from the sign's start) that the sign keys down.
int KeyedEighths(const SignShape& shape, int from, int to);

// The slot and timing offset of a run `start` eighths into a sign that
// starts at slot `slot`, offset `offset`: the offset takes the run's part
// of a dot, and gives a slot back when it would pass `maxOffset`.
inline SlotAndOffset RunAt(int slot, int offset, int start, int maxOffset)
{
    SlotAndOffset at{slot + start / 8, offset + start % 8};
    if (at.Offset > maxOffset) {
        ++at.Slot;
        at.Offset -= 8;
    }
    return at;
}

}  // namespace qire::morse
