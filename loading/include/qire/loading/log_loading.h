// Starting a load from a log file: the one place where reading a log and
// writing its report meet. The log is opened first (regular files only, so
// that a directory, fifo or device is refused before anything is written),
// then the provisional report is written beside it, then the log is read.
// A log that cannot be opened or read leaves the caller's load as it was; a
// report that cannot be written does not stop the load (the frames are
// still worth seeing), it is only said.
#pragma once

#include "qire/telemetry/frame_store.h"
#include "qire/telemetry/load.h"
#include "qire/files/file_result.h"
#include "qire/files/read_progress.h"
#include "qire/loading/report_writing.h"

#include <string>

namespace qire {

struct LogLoadResult {
    FileResult Log;       // opening or reading the log; a failure loads nothing
    ReportResult Report;  // the provisional report beside the log

    // Whether the frames were loaded.
    explicit operator bool() const { return static_cast<bool>(Log); }
};

// Reads the log at `path` into a new load that replaces `load` on success
// (same keep limit; its source is `path`). Its report goes to ReportPathFor(path).
// `goOn` sees the reading's progress and may stop it (see ReadLog); a
// stopped load fails with the reason Cancelled and leaves `load` as it was.
LogLoadResult LoadLogFile(const std::string& path, Load& load, const ReadProgress& goOn = {});

// The same for the window's store: on success `state` holds the new load
// (FrameCount, the kept records) and its ReportPath; on failure it is unchanged.
LogLoadResult LoadLogFile(TelemetryState& state, const std::string& path);

}  // namespace qire
