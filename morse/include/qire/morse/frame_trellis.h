// Decodes the eleven byte fields of a frame once its marker is found: a
// Viterbi search over the dot slots after the marker in which only
// hexadecimal signs may follow, two to a field, a letter gap inside a field
// and a word gap after it, exactly eleven fields. Each sign's timing may slip
// by an eighth of a dot against the marker's clock. A second, backward pass
// gives every sign the best score of each alternative letter, hence its
// confidence. The search runs twice: the second reading takes noise, level
// and clock from the first, and judges each slot against the carrier's
// phase in the first reading's key-down slots around it, not by its energy
// alone.
#pragma once

#include "qire/morse/baseband_ring.h"
#include "qire/morse/sign_shape.h"

#include <vector>

namespace qire::morse {

inline constexpr int FieldDigits = 22;

struct FieldDigit {
    char Letter = '?';
    double Confidence = 0.0;
    double Shared = 1.0;  // the part of it every digit so marked shares (`DecodedSign::Shared`)
    double Start = 0.0;   // baseband positions
    double End = 0.0;
};

struct FieldsDecode {
    std::vector<FieldDigit> Digits;  // FieldDigits of them when Complete
    bool Complete = false;
    double End = 0.0;                // after the last sign's word gap
    double Signal = 0.0;             // key-down slot energy over noise, on average
    double Slot = 0.0;               // the dot length, corrected on the fields
    bool Misfit = false;             // a digit's slots hold what its reading does not explain
};

// The field reading's largest tables, kept by a caller that reads many
// frames: tables of a few megabytes, allocated anew for each reading,
// cost their pages each time.
struct FieldsWorkspace {
    std::vector<double> Scores, Forward, Backward, Bent;
};

// `fieldStart` is where the first field's slot 0 starts, `slot` the dot
// length, `noise` the mean key-up slot energy and `signal` the key-down
// energy over it, as measured on the marker. `slots` limits the search to
// the slots that are in the history.
// `quietAfter` > 0 asks whether the frame is already complete: the slots
// after the given ones are then unknown (a sign may run into them, scoring
// nothing there), and the result is Complete only when the best reading's
// last sign ends at least `quietAfter` slots before the end of the given
// ones (on the marker's clock).
// `gapStretch`: letter and word gaps over 3 and 7 dots, as the marker's
// fit found them (Farnsworth senders stretch them). `spinPeriod`: slots of
// a turn of the sender's spin fading, as the marker found it (0: none); the
// level of each slot then follows the turn. `dashDots`: the dots of a
// dash, as the marker's fit found them. `elastic`: each element of a digit
// may drift from its place by up to five eighths of a dot (keying whose
// elements wander), not the digit as a whole only.
// `workspace`: where the reading keeps its largest tables (above).
FieldsDecode DecodeFields(const BasebandRing& history, double fieldStart, double slot, double noise,
                          double signal, int slots, int quietAfter = 0, double gapStretch = 1.0,
                          double spinPeriod = 0.0, double dashDots = PlainDash, bool elastic = false,
                          FieldsWorkspace* workspace = nullptr);

// Dot slots of eleven fields at most ("00" fields), their gaps stretched
// and their dashes so long: 11 × (19 + 3 + 19 + 7) = 528 plain.
int FieldSlots(double gapStretch, double dashDots = PlainDash);

}  // namespace qire::morse
