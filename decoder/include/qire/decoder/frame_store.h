// The shared state of a run: channel table, the frames of the last load,
// the frame count and the four paths. One object, owned by the program and
// passed to whatever reads or writes it.
#pragma once

#include "qire/decoder/channel_table.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qire {

// What the current load made of a record.
enum class FrameState {
    NotInLoad,   // the current load has no marker line with this number
    Decoded,     // a whole frame: Value and Text hold this load's telemetry
    Incomplete,  // marker line that failed the length test; Text is the normalised line
    Garbled,     // right length, but a byte field is not two hexadecimal digits
};

// The one word for each state, wherever a frame's state is written: "ok",
// "incomplete", "garbled", "not in this load" (CSV and JSON status column,
// the report's one-line message of a frame not decoded).
std::string_view FrameStateWord(FrameState state);

struct FrameRecord {
    std::array<double, ChannelCount> Value{};
    // The byte field each value was calibrated from (channel 0 has none: 0).
    std::array<std::uint8_t, ChannelCount> Field{};
    std::string Text;
    FrameState State = FrameState::NotInLoad;

    // Only a decoded record's values may be shown, charted or reported.
    bool Decoded() const { return State == FrameState::Decoded; }
};

// Records numbered 1 to 100; nothing outside that range exists.
class FrameStore {
public:
    static constexpr std::int64_t Capacity = 100;

    static constexpr bool Holds(std::int64_t n) { return n >= 1 && n <= Capacity; }

    // Throws std::out_of_range outside 1..100.
    FrameRecord& operator()(std::int64_t n);
    const FrameRecord& operator()(std::int64_t n) const;

    // A new load starts: no record belongs to it yet. Values and texts stay.
    void MarkAllNotInLoad();

private:
    std::array<FrameRecord, Capacity> records_{};
};

struct TelemetryState {
    qire::ChannelTable ChannelTable{};
    qire::FrameStore FrameStore{};
    // Frame marker lines seen by the last load, including those not decoded
    // and those beyond the store's 100 records.
    std::int64_t FrameCount = 0;
    std::string LogPath;
    std::string ReportPath;
    std::string ImagePath;
    std::string ConfigPath;

    // How many of FrameCount the store keeps.
    std::int64_t KeptFrameCount() const
    {
        return FrameCount < FrameStore::Capacity ? FrameCount : FrameStore::Capacity;
    }
};

// Starts a load: FrameCount back to 0 and every record outside the load.
void BeginLoad(TelemetryState& state);

}  // namespace qire
