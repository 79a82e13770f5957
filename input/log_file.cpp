#include "qire/input/log_file.h"

namespace qire {

FileResult ReadLog(FdReader& reader, const std::string& path, Load& load)
{
    FrameBuilder builder(TextKind::Log, load.FrameCount() + 1);
    auto add = [&](const Frame& frame) { load.Add(frame); };
    static thread_local char buffer[64 * 1024];
    const int error =
        reader.ForEachChunk(buffer, sizeof buffer, [&](std::string_view chunk) { builder.Feed(chunk, add); });
    if (error != 0)
        return FileResult::Failure(FileResult::Step::Read, error, path);
    builder.Finish(add);
    return {};
}

}  // namespace qire
