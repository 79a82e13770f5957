// Writing the report file so that a failure never leaves a half-written or
// empty report behind: the text goes to a temporary file beside the report,
// which is then renamed over it.
#pragma once

#include <string>
#include <string_view>

namespace qire {

struct WriteResult {
    bool Ok = true;
    std::string Error;  // readable reason when !Ok, naming the file

    explicit operator bool() const { return Ok; }
};

// Replaces the file at `path` with `content`, all or nothing.
WriteResult WriteFileAtomically(const std::string& path, std::string_view content);

// Writes a frame report to `reportPath` (see FrameReportText).
WriteResult WriteFrameReport(const std::string& reportPath, std::string_view reportText);

}  // namespace qire
