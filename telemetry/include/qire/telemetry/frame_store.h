// The shared state of a run: channel table, the frames of the last load,
// the frame count and the four paths. One object, owned by the program and
// passed to whatever reads or writes it.
#pragma once

#include "qire/telemetry/channel_table.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qire {

// What the current load made of a record.
enum class FrameState {
    NotInLoad,   // the current load has no marker line with this number
    Decoded,     // a whole frame: Value and Text hold this load's telemetry
    Partial,     // right length, some byte fields unknown ("?"): the others' values are this load's
    Incomplete,  // marker line that failed the length test; Text is the normalised line
    Garbled,     // right length, but a field holds a sign neither hexadecimal nor "?", or no field was read
};

// The one word for each state, wherever a frame's state is written: "ok",
// "partial", "incomplete", "garbled", "not in this load" (CSV and JSON status
// column, the report's one-line message of a frame not decoded).
std::string_view FrameStateWord(FrameState state);

struct FrameRecord {
    std::array<double, ChannelCount> Value{};
    // The byte field each value was calibrated from (channel 0 has none: 0).
    std::array<std::uint8_t, ChannelCount> Field{};
    std::string Text;
    FrameState State = FrameState::NotInLoad;
    // Bit c set: channel c's value was read. All twelve for a decoded frame;
    // for a partial one channel 0 (no field, always 0) and the fields read.
    std::uint16_t KnownChannels = 0;

    // A whole frame, every field read: "ok".
    bool Decoded() const { return State == FrameState::Decoded; }
    // The record holds values of this load: a whole or a partial frame.
    bool HasValues() const { return State == FrameState::Decoded || State == FrameState::Partial; }
    // Only a known value may be shown, charted or reported; the others are "?".
    bool Known(std::size_t channel) const
    {
        return State == FrameState::Decoded || (State == FrameState::Partial && ((KnownChannels >> channel) & 1u) != 0);
    }
    // How many of the eleven byte fields were read.
    int KnownFieldCount() const;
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
