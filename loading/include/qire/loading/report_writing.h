// Writing a frame report over whatever has the report's name. A report
// replaces only what is one of our own reports, so that opening a log never
// destroys an unrelated file that happens to have its report's name
// ("pass.info" of another program, notes, a link to the log):
//   - nothing there, or a folder (the write then fails with its reason);
//   - an empty regular file (nothing can be lost);
//   - a regular file, writable, whose first line is one our reports begin
//     with: the provisional header's title, channel 0's report line, or
//     the one-line report of a frame not decoded ("Frame N is ...").
// Anything else (another file, a read-only report, a link, a fifo or
// device) is left alone and the report is not written.
#pragma once

#include "qire/files/file_result.h"

#include <string>
#include <string_view>

namespace qire {

struct ReportResult {
    enum class Outcome {
        Written,
        Failed,    // the write failed: Failure says why
        NotOurs,   // the name is taken by something that is not our report
        ReadOnly,  // our report is there, but read-only: the user keeps it
    };
    Outcome Done = Outcome::Written;
    FileResult Failure;  // for Failed
    std::string Path;

    explicit operator bool() const { return Done == Outcome::Written; }
};

// Whether the text at the start of a file is the start of one of our reports.
bool StartsLikeOurReport(std::string_view start);

// Writes `content` to `path` all or nothing, if what is at `path` may be replaced.
ReportResult WriteReport(const std::string& path, std::string_view content);

}  // namespace qire
