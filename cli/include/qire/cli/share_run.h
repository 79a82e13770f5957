// qire-decode --share: the frames of a run queued in the archive and the
// queue sent, as the window shares them, from the user's settings. Needs Qt
// (Core and Network), so it is a library of its own beside qire_cli.
#pragma once

#include "qire/cli/byte_stream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qire::cli {

// Queues `frameIds` of the archive at `archivePath` when sharing is on, then
// sends every frame due until none is left that can go now (what failed for
// a while waits in the queue for the next run). One line on `error` says
// what was done. Returns the exit status.
int ShareFrames(const std::string& archivePath, const std::vector<std::int64_t>& frameIds, ByteSink& error);

}  // namespace qire::cli
