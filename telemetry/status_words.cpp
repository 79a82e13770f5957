/*
 * Turns the satellite status byte and the FET byte into one word per flag. Both go through
 * FlagTexts, which walks a table of masks and word pairs; the texts come out in table order, the
 * same order as the label arrays, so index k of one belongs to index k of the other.
 */
#include "qire/telemetry/status_words.h"

namespace qire {
namespace {

struct Flag {
    unsigned mask;
    std::string_view set;
    std::string_view clear;
};

// Mask 2 has no row here: MailboxOn reads that bit. A byte of 72 (64 + 8) gives FLIGHT, ENABLED,
// DISABLED, DISABLED, DEPLOYED, DISABLED, DIGI OFF.
constexpr std::array<Flag, SatelliteFlagCount> kSatelliteFlags = {{
    {128, "DEBUG", "FLIGHT"},
    {64, "ENABLED", "DISABLED"},
    {32, "ENABLED", "DISABLED"},
    {16, "ENABLED", "DISABLED"},
    {8, "DEPLOYED", "UNDEPLOYED"},
    {4, "ENABLED", "DISABLED"},
    {1, "DIGI ON", "DIGI OFF"},
}};

constexpr std::array<Flag, FetFlagCount> kFetFlags = {{
    {128, "ON", "OFF"}, {64, "ON", "OFF"}, {32, "ON", "OFF"}, {16, "ON", "OFF"},
    {8, "ON", "OFF"},   {4, "ON", "OFF"},  {2, "ON", "OFF"},  {1, "ON", "OFF"},
}};

template <std::size_t N>
std::array<std::string_view, N> FlagTexts(const std::array<Flag, N>& flags, std::uint8_t byte)
{
    std::array<std::string_view, N> texts;
    for (std::size_t k = 0; k < N; ++k)
        texts[k] = (byte & flags[k].mask) == flags[k].mask ? flags[k].set : flags[k].clear;
    return texts;
}

}  // namespace

// Labels here and in FetStatusLabels are padded with blanks to 19 characters, so that texts
// written after them line up.
const std::array<std::string_view, SatelliteFlagCount> SatelliteStatusLabels = {
    "Satellite Mode     ", "USB Enable         ", "RX Mutual Monitor  ", "TX Mutual Monitor  ",
    "Antenna Deployment ", "DTMF Permission    ", "Digipeater Mode    ",
};

const std::array<std::string_view, FetFlagCount> FetStatusLabels = {
    "APD3.3A            ", "APD3.3B            ", "APD Main           ", "DAQ                ",
    "PDA                ", "TH-59 (1.2 GHz Up) ", "CW (430MHz Beacon) ", "DJ-C5 (430MHz FM)  ",
};

std::array<std::string_view, SatelliteFlagCount> SatelliteStatusTexts(std::uint8_t statusByte)
{
    return FlagTexts(kSatelliteFlags, statusByte);
}

std::array<std::string_view, FetFlagCount> FetStatusTexts(std::uint8_t fetByte)
{
    return FlagTexts(kFetFlags, fetByte);
}

bool MailboxOn(std::uint8_t statusByte)
{
    return (statusByte & 2) == 2;
}

}  // namespace qire
