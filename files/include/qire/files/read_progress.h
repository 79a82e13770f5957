// How a long read tells its caller how far it is, and how the caller stops
// it: a function called after every chunk with the bytes read so far and
// the file's size (0 when unknown), on the reading thread. Returning false
// stops the read with the reason Cancelled. Readers stay free of threads
// and windows; the caller decides what to show and when to stop.
#pragma once

#include <cstdint>
#include <functional>

namespace qire {

using ReadProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

}  // namespace qire
