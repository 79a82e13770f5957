#include "qire/loading/line_load.h"

#include "qire/telemetry/frame_builder.h"

#include <algorithm>

namespace qire {

LineLoad::LineLoad(std::string source, std::int64_t keepLimit) : load_(std::move(source), keepLimit) {}

std::int64_t LineLoad::Update(std::size_t firstChanged, std::size_t lineCount, const LineAt& line)
{
    // The frames of the lines before the first changed one stay; the rest
    // is decoded again, numbered on from them. Lines this load has not read
    // (none of them after Clear) are decoded whatever the caller says.
    const std::size_t lastRead = linesRead_ == 0 ? 0 : linesRead_ - 1;
    std::size_t at = std::min({firstChanged, lastRead, lineCount == 0 ? 0 : lineCount - 1});
    const auto kept =
        static_cast<std::int64_t>(std::lower_bound(frameLines_.begin(), frameLines_.end(), at) - frameLines_.begin());
    frameLines_.resize(static_cast<std::size_t>(kept));
    load_.DropFrom(kept + 1);

    FrameBuilder builder(TextKind::Pasted, kept + 1);
    auto add = [&](const Frame& frame) {
        load_.Add(frame);
        frameLines_.push_back(at);
    };
    for (; at < lineCount; ++at) {
        builder.Feed(line(at), add);
        // Every line but the last ends here, so its frames are complete.
        if (at + 1 < lineCount)
            builder.Feed("\n", add);
    }
    builder.Finish(add);
    linesRead_ = lineCount;
    return kept + 1;
}

void LineLoad::Clear()
{
    load_.DropFrom(1);
    frameLines_.clear();
    linesRead_ = 0;
}

}  // namespace qire
