/*
 * Guards access to the numbered frame records and resets them between loads; a reset changes only
 * each record's State, so readers must check that before using the values left in it.
 */
#include "qire/telemetry/frame_store.h"

#include <stdexcept>
#include <string>

namespace qire {

std::string_view FrameStateWord(FrameState state)
{
    switch (state) {
    case FrameState::Decoded:
        return "ok";
    case FrameState::Partial:
        return "partial";
    case FrameState::Incomplete:
        return "incomplete";
    case FrameState::Garbled:
        return "garbled";
    case FrameState::NotInLoad:
        break;
    }
    return "not in this load";
}

int FrameRecord::KnownFieldCount() const
{
    int known = 0;
    // Starts at 1 because channel 0 has no byte field yet counts as known; a decoded frame gives
    // 11.
    for (std::size_t c = 1; c < static_cast<std::size_t>(ChannelCount); ++c)
        known += Known(c) ? 1 : 0;
    return known;
}

FrameRecord& FrameStore::operator()(std::int64_t n)
{
    if (!Holds(n))
        throw std::out_of_range("frame record " + std::to_string(n) + " is outside 1 to 100");
    return records_[static_cast<std::size_t>(n - 1)];
}

const FrameRecord& FrameStore::operator()(std::int64_t n) const
{
    // The other overload modifies nothing, so the cast only reuses its range check and index
    // shift.
    return const_cast<FrameStore&>(*this)(n);
}

void FrameStore::MarkAllNotInLoad()
{
    for (FrameRecord& record : records_)
        record.State = FrameState::NotInLoad;
}

void BeginLoad(TelemetryState& state)
{
    state.FrameCount = 0;
    state.FrameStore.MarkAllNotInLoad();
}

}  // namespace qire
