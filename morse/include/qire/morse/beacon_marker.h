// The beacon's frame marker "DE QX0TLM QIRE" as a template of dot slots, and
// the search for it in the baseband: the marker finds the frame, its speed
// and its timing, and gives the signal and noise levels of the frame.
#pragma once

#include "qire/morse/baseband_ring.h"
#include "qire/morse/sign_shape.h"

#include <optional>
#include <vector>

namespace qire::morse {

struct MarkerTemplate {
    std::vector<bool> Slots;      // the marker and the word gap after it, slot by slot
    std::vector<double> Ends;     // where each of those slots ends, in dots from the marker's start
    std::vector<bool> CallSlots;  // "DE QX0TLM QX0TLM", the call that looks most like it
    std::vector<double> CallEnds;
    int QireFrom = 0;             // slots of the word "QIRE"
    int QireTo = 0;
    double Length = 0.0;          // dots from the marker's start to its first field
    // Letter and word gaps over 3 and 7 dots (Farnsworth senders stretch
    // them); a gap's key-up slots are spread evenly over it.
    double GapStretch = 1.0;
    double DashDots = PlainDash;  // dots of a dash (a narrow filter or the keyer may lengthen them)

    explicit MarkerTemplate(double gapStretch = 1.0, double dashDots = PlainDash);
};

struct MarkerFit {
    double Start = 0.0;         // baseband position where the marker's first slot starts
    double Slot = 0.0;          // dot length in baseband samples
    double Noise = 0.0;         // mean slot energy with the key up
    double Signal = 0.0;        // mean extra slot energy with the key down, over Noise
    double Ratio = 0.0;         // mean key-down over mean key-up energy
    double QireEvidence = 0.0;  // log-likelihood of "QIRE" over any Morse text in its slots
    double Evidence = 0.0;      // log-likelihood of the marker over any Morse text
    double OverCall = 0.0;      // log-likelihood of the marker over the call
    double GapStretch = 1.0;    // the template's, refined by the fit when not 1
    double DashDots = PlainDash;  // the template's, refined by the fit when not plain
    double Length = 0.0;        // dots from Start to the first field
    double SpinPeriod = 0.0;    // slots of a turn when the sender's level follows one (spin fading), else 0
    // Found by reading the keying's runs, where the template found none
    // (elements wandering too far for it): the fields are read so too.
    bool ByRuns = false;
};

// Scores the template at one start and dot length.
MarkerFit ScoreMarker(const BasebandRing& history, const MarkerTemplate& marker, double start, double slot);

struct MarkerSearch {
    double MinSlot = 15.0;      // baseband samples (40 WPM at 500 Hz)
    double MaxSlot = 60.0;      // 10 WPM
    double CoarseStep = 0.02;   // relative step of the dot length grid
    double CandidateRatio = 1.8;
    double AcceptRatio = 3.2;
    double MinEvidence = 30.0;  // nats
    double MinOverCall = 5.0;
    double MinQireEvidence = 3.0;
};

// Looks for a marker starting in [from, to): a coarse grid of dot lengths
// and starts, then a fine fit around the best candidate (and around the
// template's gap stretch, when it is not 1). Returns the fit
// when it passes the acceptance test. Starts up to MarkerOverrun dots past
// `to` are looked at as well, and at each dot length only starts whose
// marker (and two dots after it) the history already holds.
inline constexpr double MarkerOverrun = 1.25;
std::optional<MarkerFit> FindMarker(const BasebandRing& history, const MarkerTemplate& marker,
                                    const MarkerSearch& search, double from, double to);

}  // namespace qire::morse
