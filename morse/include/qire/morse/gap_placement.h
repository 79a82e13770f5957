// Where a sign starts after a gap counted in eighths of a dot, on a grid
// of whole slots and timing offsets: the field trellis and the free text
// both place signs so after gaps that Farnsworth senders stretch.
#pragma once

namespace qire::morse {

struct SlotAndOffset {
    int Slot;
    int Offset;  // eighths of a dot, before any slip
};

// `slot` and `offset`: where the gap starts (the slot after a sign's last).
// A gap of whole dots leaves the offset as it was; any other puts the sign
// between slots, the offset taking the rest (-4 to 3 eighths).
inline SlotAndOffset AfterGap(int slot, int offset, int gapEighths)
{
    if (gapEighths % 8 == 0)
        return {slot + gapEighths / 8, offset};
    const int eighths = 8 * slot + offset + gapEighths;  // positive: a gap starts after a sign
    const int next = (eighths + 4) / 8;
    return {next, eighths - 8 * next};
}

}  // namespace qire::morse
