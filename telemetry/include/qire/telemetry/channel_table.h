// The twelve telemetry channels: their names and units, shared by the
// window labels, the frame report, the chart caption and the CSV header.
#pragma once

#include <array>
#include <string>

namespace qire {

inline constexpr int ChannelCount = 12;

struct ChannelInfo {
    std::string Name;  // always 19 characters, blank-padded on the right
    std::string Unit;  // may be empty
};

using ChannelTable = std::array<ChannelInfo, ChannelCount>;

// Writes the twelve name/unit pairs; running it again changes nothing.
void InitChannelTable(ChannelTable& table);

// The channel's name without its trailing blanks, then " [unit]" when it has
// a unit: "3.3 Volts [V]", "Satellite Status".
std::string ChannelCaption(const ChannelInfo& channel);

}  // namespace qire
