// The two status bytes spelled out flag by flag: the satellite status byte
// (channel 5) and the FET status byte (channel 11).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qire {

inline constexpr int SatelliteFlagCount = 7;
inline constexpr int FetFlagCount = 8;

// Labels of the flag rows, 19 characters each, blank-padded.
extern const std::array<std::string_view, SatelliteFlagCount> SatelliteStatusLabels;
extern const std::array<std::string_view, FetFlagCount> FetStatusLabels;

// The texts of the seven satellite status boxes, in box order.
std::array<std::string_view, SatelliteFlagCount> SatelliteStatusTexts(std::uint8_t statusByte);

// The texts of the eight FET status boxes, in box order.
std::array<std::string_view, FetFlagCount> FetStatusTexts(std::uint8_t fetByte);

// Bit 1 of the satellite status byte: the mailbox. Not part of the texts above.
bool MailboxOn(std::uint8_t statusByte);
inline constexpr std::string_view MailboxOnText = "MAILBOX ON";

}  // namespace qire
