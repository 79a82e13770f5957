/*
 * Turns the sample guard's counts into sentences, with silence going before clipping.
 */
#include "qire/reception/sample_problems.h"

namespace qire::reception {

SampleProblemTexts SampleProblems(const audio::SampleReport& report, bool readFailed)
{
    SampleProblemTexts problems;
    problems.Replaced = audio::ReplacedSamplesText(report);
    if (readFailed)
        return problems;
    // Clipping must exceed the limit: 10 of 1000 values says nothing, 11 gives 1100 > 1000 and is
    // told as "1 %".
    if (report.Silent())
        problems.Level = "the recording is silent";
    else if (report.Clipped * 100 > report.Values * ClippedPercentSaid)
        problems.Level = std::to_string(report.Clipped * 100 / report.Values) +
                         " % of the recording is clipped; what could be decoded was";
    return problems;
}

}  // namespace qire::reception
