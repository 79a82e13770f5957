/*
 * Turns a FileResult into an English sentence: the failed step picks the opening and
 * FileErrorReason supplies the ending. The project's own reasons are negative and errno values
 * positive, so the two cannot be confused.
 */
#include "qire/files/file_result.h"

#include "qire/files/quoted_name.h"

#include <cstring>

namespace qire {

std::string FileErrorReason(int error, std::int64_t line)
{
    if (error == LineTooLong)
        return "line " + std::to_string(line) + " is longer than 64 MiB";
    if (error == NotRegularFile)
        return "not a regular file";
    if (error == NotText)
        return "does not look like text (many NUL bytes, no byte-order mark)";
    if (error == Cancelled)
        return "cancelled";
    if (error == ContentNotEncoded)
        return "the content could not be encoded";
    return std::strerror(error);
}

std::string FileResultText(const FileResult& result)
{
    switch (result.Failed) {
    case FileResult::Step::None:
        return {};
    case FileResult::Step::Open:
        return "Cannot open " + QuotedName(result.Path) + ": " + FileErrorReason(result.Error, result.Line);
    case FileResult::Step::Read:
        return "Cannot read " + QuotedName(result.Path) + ": " + FileErrorReason(result.Error, result.Line);
    // Leaves the switch because a write may fail for want of a name, and quoting an empty path
    // would show only ''.
    case FileResult::Step::Write:
        break;
    }
    // The error number is not reported in this case.
    if (result.Path.empty())
        return "Cannot write a file without a name";
    return "Cannot write " + QuotedName(result.Path) + ": " + FileErrorReason(result.Error, result.Line);
}

}  // namespace qire
