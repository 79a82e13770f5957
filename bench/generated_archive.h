// An archive of many frames for the benchmarks: six passes a day of ten
// frames 30 s apart, each frame's fields different, as a station that has
// listened for months would have.
#pragma once

#include "qire/archive/archived_frame.h"

#include <string>

namespace qire::bench {

// 2026-12-01T10:22:33Z: the first frame's time.
inline constexpr UtcMs ArchiveStart = 1796120553000;

// Frame `k` of the generated archive.
archive::ArchivedFrame ArchiveFrame(int k);

// Keeps frames 0 to `frames` - 1 in the archive at `path` (created when
// missing); false when it cannot be opened.
bool FillArchive(const std::string& path, int frames);

}  // namespace qire::bench
