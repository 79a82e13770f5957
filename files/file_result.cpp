#include "qire/files/file_result.h"

#include <cstring>

namespace qire {

std::string FileErrorReason(int error)
{
    if (error == NotRegularFile)
        return "not a regular file";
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
        return "Cannot open " + result.Path + ": " + FileErrorReason(result.Error);
    case FileResult::Step::Read:
        return "Cannot read " + result.Path + ": " + FileErrorReason(result.Error);
    case FileResult::Step::Write:
        break;
    }
    if (result.Path.empty())
        return "Cannot write a file without a name";
    return "Cannot write " + result.Path + ": " + FileErrorReason(result.Error);
}

}  // namespace qire
