// The example frame and its report, byte for byte, with "." as separator.
#pragma once

#include <string_view>

namespace qire::test {

// Eleven hex bytes follow the marker. The fifth, 48, is 01001000 and the last, E2, is 11100010:
// the two status bytes that the report spells out flag by flag.
inline constexpr std::string_view kExampleFrame = "QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2";

// Flags run from bit 7 down: E2 gives ON ON ON OFF OFF OFF ON OFF on the right. Bit 1 of 48 has no
// row, so the left column is one row shorter. The blanks before each line end count in a
// comparison.
inline constexpr std::string_view kExampleReport =
    "DTMF Command       : 0.00 \r\n"
    "3.3 Volts          : 3.31 V\r\n"
    "5 Volts            : 5.00 V\r\n"
    "Battery Voltage    : 4.18 V\r\n"
    "Main Bus Voltage   : 5.25 V\r\n"
    "Temp Comm Board    : 19.12 \u00B0C\r\n"
    "Temp Battery       : 21.06 \u00B0C\r\n"
    "Battery Current    : 349.16 mA\r\n"
    "144 MHz S-Meter    : -107.82 dBm\r\n"
    "1.2 GHz S-Meter    : -113.20 dBm\r\n"
    "\r\n"
    "- Satellite Status   (01001000) ---  | - FET Status  (11100010) ----------\r\n"
    "\r\n"
    "Satellite Mode     : FLIGHT     | APD3.3A            : ON       \r\n"
    "USB Enable         : ENABLED    | APD3.3B            : ON       \r\n"
    "RX Mutual Monitor  : DISABLED   | APD Main           : ON       \r\n"
    "TX Mutual Monitor  : DISABLED   | DAQ                : OFF      \r\n"
    "Antenna Deployment : DEPLOYED   | PDA                : OFF      \r\n"
    "DTMF Permission    : DISABLED   | TH-59 (1.2 GHz Up) : OFF      \r\n"
    "Digipeater Mode    : DIGI OFF   | CW (430MHz Beacon) : ON       \r\n"
    "                                | DJ-C5 (430MHz FM)  : OFF      \r\n"
    "\r\n";

}  // namespace qire::test
