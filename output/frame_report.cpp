/*
 * Builds the text shown for one frame, appended to a buffer the caller owns. AppendFrameReport
 * first settles whether the record has values: without them it writes one line and stops,
 * otherwise it writes the channel list and then a two-column table of flags taken from channels 5
 * and 11. FrameReportText wraps it for a single frame in a fresh string.
 */
#include "qire/output/frame_report.h"

#include "qire/telemetry/status_words.h"
#include "qire/telemetry/value_text.h"

namespace qire {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
// Flag cells and the blank filler share this width, so the gap stays in one place down the flag
// rows.
constexpr std::size_t kColumnWidth = 30;
constexpr std::string_view kColumnGap = "  | ";

// Channels listed one per line; 5 and 11 appear as binaries further down.
constexpr int kListedChannels[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10};

void AppendFlag(std::string& out, std::string_view label, std::string_view text)
{
    std::string entry(label);
    entry += ": ";
    entry += text;
    out += PadRight(entry, kColumnWidth);
}


}  // namespace

void AppendFrameReport(std::string& out, const ChannelTable& channels, const FrameRecord& record,
                       std::int64_t frameNumber, std::string_view decimalSeparator)
{
    if (!record.HasValues()) {
        out += "Frame ";
        out += std::to_string(frameNumber);
        out += " is ";
        out += FrameStateWord(record.State);
        // For NotInLoad the line ends after the state word, without the record's text.
        if (record.State != FrameState::NotInLoad) {
            out += ": ";
            out += record.Text;
        }
        out += kLineEnd;
        return;
    }

    for (int c : kListedChannels) {
        const ChannelInfo& channel = channels[static_cast<std::size_t>(c)];
        out += channel.Name;
        out += ": ";
        if (record.Known(static_cast<std::size_t>(c)))
            out += ValueText(record.Value[static_cast<std::size_t>(c)], decimalSeparator);
        else
            out += UnknownText;
        out += ' ';
        out += channel.Unit;
        out += kLineEnd;
    }
    out += kLineEnd;

    // A status byte not received is "?", and so is each of its words.
    const bool statusKnown = record.Known(5);
    const bool fetKnown = record.Known(11);
    // Both bytes are computed even when not received; the results are then discarded, since the
    // headings and the fill calls below put UnknownText in their place.
    const std::uint8_t status = StatusByte(record.Value[5]);
    const std::uint8_t fet = StatusByte(record.Value[11]);
    const std::string unknown(UnknownText);
    out += PadRight("- Satellite Status   (" + (statusKnown ? ByteToBinary(status) : unknown) + ") ---", kColumnWidth);
    out += kColumnGap;
    out += PadRight("- FET Status  (" + (fetKnown ? ByteToBinary(fet) : unknown) + ") ----------", kColumnWidth);
    out += kLineEnd;
    out += kLineEnd;

    auto statusTexts = SatelliteStatusTexts(status);
    auto fetTexts = FetStatusTexts(fet);
    if (!statusKnown)
        statusTexts.fill(UnknownText);
    if (!fetKnown)
        fetTexts.fill(UnknownText);
    // The FET labels set the number of rows. Once the satellite labels run out, spaces hold the
    // left column, so the satellite list must not be the longer one or its tail would not be
    // printed.
    for (std::size_t k = 0; k < FetStatusLabels.size(); ++k) {
        if (k < SatelliteStatusLabels.size())
            AppendFlag(out, SatelliteStatusLabels[k], statusTexts[k]);
        else
            out.append(kColumnWidth, ' ');
        out += kColumnGap;
        AppendFlag(out, FetStatusLabels[k], fetTexts[k]);
        out += kLineEnd;
    }
    out += kLineEnd;
}

std::string FrameReportText(const ChannelTable& channels, const FrameRecord& record, std::int64_t frameNumber,
                            std::string_view decimalSeparator)
{
    std::string out;
    // Only spares regrowth; a longer report still fits.
    out.reserve(1400);
    AppendFrameReport(out, channels, record, frameNumber, decimalSeparator);
    return out;
}

std::string ProvisionalReportHeader()
{
    return "QIRE CW Telemetry Decoder report\r\n" + std::string(61, '=') + "\r\n\r\n";
}

}  // namespace qire
