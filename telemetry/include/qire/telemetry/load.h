// All frames of one source (a log file, pasted text, a recording): its name,
// how many frames it has, and the frames themselves, kept up to a limit so
// that a huge source costs no more memory than its kept frames. A load grows
// as a FrameBuilder hands out frames, and can be cut back to re-decode its
// text from an edited line.
#pragma once

#include "qire/telemetry/frame_builder.h"
#include "qire/telemetry/frame_store.h"

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace qire {

class Load {
public:
    static constexpr std::int64_t KeepAll = std::numeric_limits<std::int64_t>::max();

    explicit Load(std::string source = {}, std::int64_t keepLimit = KeepAll)
        : source_(std::move(source)), keepLimit_(keepLimit)
    {
    }

    const std::string& Source() const { return source_; }
    // Frames counted, kept or not.
    std::int64_t FrameCount() const { return count_; }
    // The kept frames, numbered 1 to their count.
    std::span<const Frame> Frames() const { return frames_; }
    std::int64_t KeepLimit() const { return keepLimit_; }

    // Counts the next frame, and keeps it while within the limit. Its number
    // must be FrameCount() + 1.
    void Add(const Frame& frame);

    // Forgets frame `number` and every later one (0: all of them).
    void DropFrom(std::int64_t number);

private:
    std::string source_;
    std::int64_t keepLimit_;
    std::int64_t count_ = 0;
    std::vector<Frame> frames_;
};

// Decodes a whole text into a new load of `source`.
Load LoadOfText(std::string source, std::string_view text, TextKind kind, std::int64_t keepLimit = Load::KeepAll);

// The window's view of a load: FrameCount from the load, and each kept frame
// within the store's 100 written to its record (a frame with no value, not
// decoded nor partial, writes its state and text only; the values stay). Records after the load's are
// outside it. With `from`, records before it are taken to show the load
// already and are left alone.
void ShowLoadInStore(const Load& load, TelemetryState& state, std::int64_t from = 1);

}  // namespace qire
