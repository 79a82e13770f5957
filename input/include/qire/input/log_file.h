// Reading a beacon log: every line decoded with the log separator "HIHI",
// from an open reader, chunk by chunk, into a load. The bytes go through a
// TextTranscoder first: a byte-order mark is skipped, UTF-16 with a mark is
// read as text, and a file that looks like no text is refused (NotText). Opening the file and
// writing its report are the caller's part (see qire/loading/log_loading.h).
#pragma once

#include "qire/telemetry/load.h"
#include "qire/files/fd_reader.h"
#include "qire/files/file_result.h"
#include "qire/files/read_progress.h"

#include <string>

namespace qire {

// Reads `reader` to its end and adds each frame to `load`. A read that fails
// part way returns the failure (with `path`); `load` then holds the frames
// before it, and the line cut off by the failure is not decoded. A line
// longer than LongestLine (64 MiB) stops the reading the same way
// (FileResult::LongLine), so that memory stays bounded.
// `goOn`, when given, sees every chunk's progress and may stop the read
// (Cancelled); `load` then holds the frames before the stop.
FileResult ReadLog(FdReader& reader, const std::string& path, Load& load, const ReadProgress& goOn = {});

}  // namespace qire
