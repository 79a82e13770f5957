/*
 * Fills the shared table of channel names and units, and builds display captions from its
 * blank-padded entries.
 */
#include "qire/telemetry/channel_table.h"

namespace qire {

void InitChannelTable(ChannelTable& table)
{
    static const ChannelTable kTable = {{
        {"DTMF Command       ", ""},
        {"3.3 Volts          ", "V"},
        {"5 Volts            ", "V"},
        {"Battery Voltage    ", "V"},
        {"Main Bus Voltage   ", "V"},
        {"Satellite Status   ", ""},
        {"Temp Comm Board    ", "\u00B0C"},
        {"Temp Battery       ", "\u00B0C"},
        {"Battery Current    ", "mA"},
        {"144 MHz S-Meter    ", "dBm"},
        {"1.2 GHz S-Meter    ", "dBm"},
        {"FET Status         ", ""},
    }};
    table = kTable;
}

std::string ChannelCaption(const ChannelInfo& channel)
{
    std::string caption = channel.Name;
    // For "5 Volts" the last non-blank is at 6, so erasing starts at 7. A name of blanks only
    // gives npos, which wraps to 0 and empties the caption.
    caption.erase(caption.find_last_not_of(' ') + 1);
    if (!channel.Unit.empty())
        caption += " [" + channel.Unit + "]";
    return caption;
}

}  // namespace qire
