// Where a frame report goes and how it is written: so that a failure never
// leaves a half-written or empty report behind, the text goes to a temporary
// file beside the report, which is then renamed over it.
#pragma once

#include "qire/files/file_result.h"

#include <string>
#include <string_view>

namespace qire {

// Where the report of a log goes: beside the log, named after the log's file
// name up to its first "." (a leading "." of a hidden file does not count),
// then ".info". A name that would be the log itself gets ".info" appended.
// "/logs/pass1.txt" -> "/logs/pass1.info", "/logs/pass1.info" -> "/logs/pass1.info.info".
std::string ReportPathFor(const std::string& logPath);

// Replaces the file at `path` with `content`, all or nothing.
FileResult WriteFileAtomically(const std::string& path, std::string_view content);

}  // namespace qire
