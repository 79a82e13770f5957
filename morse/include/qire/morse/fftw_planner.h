// FFTW's planner (plan creation and destruction) is not thread-safe, and
// decoders and spectra are made and dropped on several threads (a new
// listening session while the old one's thread still ends). Everything in
// the program that makes or destroys a plan holds this one lock.
#pragma once

#include <mutex>

namespace qire::morse {

std::mutex& FftwPlannerMutex();

}  // namespace qire::morse
