// The frames of a text that changes a line at a time: the paste box's, as
// the user pastes, types and deletes, and as decoded audio is appended. The
// text is read as pasted text, one frame to a line at most, and every line
// end closes a frame, so a change leaves the frames of the lines before it
// as they were: only the lines from the first one changed are decoded
// again, the frames after them numbered on from those kept. Text added at
// the end of a box of megabytes costs its last line, not the whole box.
//
// The load does not hold the text; whoever does (the paste box) says which
// lines changed and lends them while they are read.
#pragma once

#include "qire/telemetry/load.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qire {

class LineLoad {
public:
    // Line `n` of the text, without its line feed.
    using LineAt = std::function<std::string_view(std::size_t n)>;

    explicit LineLoad(std::string source, std::int64_t keepLimit = Load::KeepAll);

    const qire::Load& Load() const { return load_; }

    // The text now has `lineCount` lines, and those from `firstChanged` on
    // may differ from what was read before (lines inserted or removed
    // there included); the earlier ones are as they were. Returns the
    // number of the first frame that may have changed: frames before it
    // are the same as before.
    std::int64_t Update(std::size_t firstChanged, std::size_t lineCount, const LineAt& line);

    // No text: no frames. The next Update reads every line.
    void Clear();

private:
    qire::Load load_;
    std::vector<std::size_t> frameLines_;  // the line of every frame, in order
    std::size_t linesRead_ = 0;            // the text's lines when last read
};

}  // namespace qire
