// The report of whatever a line decodes to: 22 lines ended by CR LF for a
// decoded frame, one line otherwise.
#include "qire/decoder/beacon_line.h"
#include "qire/output/frame_report.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace qire;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ChannelTable channels = [] {
        ChannelTable table;
        InitChannelTable(table);
        return table;
    }();
    // Lines never hold a line end: the readers split there.
    std::string_view line(reinterpret_cast<const char*>(data), size);
    line = line.substr(0, line.find_first_of("\r\n"));
    FrameRecord record;
    const LineKind kind = DecodeLine(line, LogSeparatorWord, record);
    if (kind == LineKind::NotAFrame)
        return 0;
    const std::string report = FrameReportText(channels, record, 1, ",");

    std::size_t lines = 0;
    for (std::size_t at = report.find("\r\n"); at != std::string::npos; at = report.find("\r\n", at + 2))
        ++lines;
    const std::size_t expected = kind == LineKind::Decoded ? 22 : 1;
    if (lines != expected || report.size() < 2 || report.compare(report.size() - 2, 2, "\r\n") != 0)
        std::abort();
    return 0;
}
