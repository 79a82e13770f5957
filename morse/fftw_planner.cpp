/*
 * Gives every caller the same mutex, constructed on the first call.
 */
#include "qire/morse/fftw_planner.h"

namespace qire::morse {

std::mutex& FftwPlannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

}  // namespace qire::morse
