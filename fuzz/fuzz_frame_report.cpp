// The report of whatever a line decodes to: 22 lines ended by CR LF for a
// decoded frame, one line otherwise. The CSV row of the frame, with the whole
// input as its file name, is UTF-8 (made valid again it is unchanged), and
// valid UTF-8 passes unchanged; the file name quoted for a message holds no
// control byte.
#include "qire/telemetry/beacon_line.h"
#include "qire/files/quoted_name.h"
#include "qire/output/csv_writer.h"
#include "qire/output/frame_report.h"
#include "qire/output/utf8_text.h"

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
    const std::size_t expected = kind == LineKind::Decoded || kind == LineKind::Partial ? 22 : 1;
    if (lines != expected || report.size() < 2 || report.compare(report.size() - 2, 2, "\r\n") != 0)
        std::abort();

    const std::string_view name(reinterpret_cast<const char*>(data), size);
    CsvWriter csv(channels);
    std::string row;
    csv.Write(row, FrameRow{name, 1, record, nullptr, std::nullopt});
    std::string again;
    AppendValidUtf8(again, row);
    if (again != row)
        std::abort();
    std::string valid;
    AppendValidUtf8(valid, name);
    std::string validAgain;
    AppendValidUtf8(validAgain, valid);
    if (validAgain != valid)
        std::abort();
    for (const char c : QuotedName(name)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            std::abort();
    }
    return 0;
}
