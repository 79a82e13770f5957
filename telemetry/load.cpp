/*
 * Collects numbered frames from a text into a load and copies a load into the telemetry state's
 * frame store. LoadOfText passes each frame that BuildFrames reports to Load::Add, which insists
 * on the numbers 1, 2, 3 without a gap. DropFrom cuts off the tail so that frames can be added
 * again from that number, and ShowLoadInStore rewrites the store from a given number on.
 */
#include "qire/telemetry/load.h"

#include <stdexcept>

namespace qire {

void Load::Add(const Frame& frame)
{
    if (frame.Number != count_ + 1)
        throw std::logic_error("frame " + std::to_string(frame.Number) + " does not follow frame " +
                               std::to_string(count_));
    ++count_;
    // Frames past the limit are counted but not kept, so count_ may exceed frames_.size().
    if (count_ <= keepLimit_)
        frames_.push_back(frame);
}

void Load::DropFrom(std::int64_t number)
{
    if (number < 1)
        number = 1;
    if (number > count_)
        return;
    // With 10 frames, DropFrom(8) leaves a count of 7, and the next frame added must be number 8.
    count_ = number - 1;
    if (static_cast<std::int64_t>(frames_.size()) > count_)
        frames_.resize(static_cast<std::size_t>(count_));
}

Load LoadOfText(std::string source, std::string_view text, TextKind kind, std::int64_t keepLimit)
{
    Load load(std::move(source), keepLimit);
    BuildFrames(text, kind, [&](const Frame& frame) { load.Add(frame); });
    return load;
}

void ShowLoadInStore(const Load& load, TelemetryState& state, std::int64_t from)
{
    if (from <= 1) {
        BeginLoad(state);
        from = 1;
    }
    for (std::int64_t n = from; n <= FrameStore::Capacity; ++n)
        state.FrameStore(n).State = FrameState::NotInLoad;
    state.FrameCount = load.FrameCount();
    for (const Frame& frame : load.Frames()) {
        if (frame.Number < from)
            continue;
        // Add keeps the numbers rising, so once one is beyond the store the later ones are too.
        if (!FrameStore::Holds(frame.Number))
            break;
        FrameRecord& record = state.FrameStore(frame.Number);
        if (frame.Record.HasValues()) {
            record = frame.Record;
        } else {
            record.State = frame.Record.State;
            record.Text = frame.Record.Text;
        }
    }
}

}  // namespace qire
