// Loading a beacon log file: every line decoded with the log separator
// "HIHI", the report placed beside the log. A load that fails leaves the
// shared state as the last good load left it.
#pragma once

#include "qire/decoder/frame_store.h"

#include <string>

namespace qire {

struct LoadResult {
    bool Ok = true;
    std::string Error;  // names the file and the reason when !Ok

    explicit operator bool() const { return Ok; }
};

// Where the report of a log goes: beside the log, named after the log's file
// name up to its first "." (a leading "." of a hidden file does not count),
// then ".info". A name that would be the log itself gets ".info" appended.
// "/logs/pass1.txt" -> "/logs/pass1.info", "/logs/pass1.info" -> "/logs/pass1.info.info".
std::string ReportPathFor(const std::string& logPath);

// The three lines written to the report before the log is read; the report
// of the first frame replaces them.
std::string ProvisionalReportHeader();

// Reads and decodes the log at `path`. On success the state holds the new
// load and its ReportPath; on failure the state is unchanged. A directory, a
// fifo or a device is refused before anything is read or written.
LoadResult LoadLogFile(TelemetryState& state, const std::string& path);

}  // namespace qire
