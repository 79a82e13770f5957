// Realistic beacon logs of any size for the benchmarks: frames with the
// callsign and keywords, HIHI separators, and lines that are no frame.
#pragma once

#include <cstddef>
#include <string>

namespace qire::bench {

// About `bytes` of log text, lines ended by CR LF, the same for the same seed.
std::string GeneratedLog(std::size_t bytes, unsigned seed = 1);

// One typical line, number `i` of a log.
std::string GeneratedLine(std::size_t i, unsigned seed = 1);

}  // namespace qire::bench
