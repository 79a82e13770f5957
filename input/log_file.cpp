#include "qire/input/log_file.h"

namespace qire {

FileResult ReadLog(FdReader& reader, const std::string& path, Load& load)
{
    FrameBuilder builder(TextKind::Log, load.FrameCount() + 1);
    auto add = [&](const Frame& frame) { load.Add(frame); };
    static thread_local char buffer[64 * 1024];
    FdReader::Chunk got;
    while ((got = reader.Read(buffer, sizeof buffer)).Count > 0) {
        builder.Feed(std::string_view(buffer, got.Count), add);
        if (builder.Overlong() != 0)
            return FileResult::LongLine(path, builder.Overlong());
    }
    if (got.Error != 0)
        return FileResult::Failure(FileResult::Step::Read, got.Error, path);
    builder.Finish(add);
    return {};
}

}  // namespace qire
