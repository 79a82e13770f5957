/*
 * Passes raw chunks through the transcoder into the frame builder, whose frames go into the load.
 * Either stage may give up, so both are asked after each chunk and once more at the end.
 */
#include "qire/input/log_file.h"

#include "qire/telemetry/text_transcoder.h"

namespace qire {

FileResult ReadLog(FdReader& reader, const std::string& path, Load& load, const ReadProgress& goOn)
{
    TextTranscoder text;
    // Numbers go on from the load: one that holds 5 frames gets 6 next.
    FrameBuilder builder(TextKind::Log, load.FrameCount() + 1);
    auto add = [&](const Frame& frame) { load.Add(frame); };
    auto feed = [&](std::string_view chunk) { builder.Feed(chunk, add); };
    auto stopped = [&] {
        if (text.NotText())
            return FileResult::Failure(FileResult::Step::Read, NotText, path);
        if (builder.Overlong() != 0)
            return FileResult::LongLine(path, builder.Overlong());
        return FileResult{};
    };
    static thread_local char buffer[64 * 1024];
    const std::uint64_t total = goOn ? reader.Size() : 0;
    std::uint64_t done = 0;
    FdReader::Chunk got;
    while ((got = reader.Read(buffer, sizeof buffer)).Count > 0) {
        text.Feed(std::string_view(buffer, got.Count), feed);
        if (FileResult result = stopped(); !result)
            return result;
        done += got.Count;
        if (goOn && !goOn(done, total))
            return FileResult::Failure(FileResult::Step::Read, Cancelled, path);
    }
    // Leaves before either Finish, so the line cut short is not decoded.
    if (got.Error != 0)
        return FileResult::Failure(FileResult::Step::Read, got.Error, path);
    // The transcoder ends first, since it may still pass text to the builder.
    text.Finish(feed);
    if (FileResult result = stopped(); !result)
        return result;
    builder.Finish(add);
    return {};
}

}  // namespace qire
