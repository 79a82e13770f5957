#include "qire/input/log_file.h"

#include "qire/decoder/beacon_line.h"
#include "qire/input/file_reader.h"
#include "qire/decoder/line_splitter.h"
#include "qire/output/report_file.h"

#include <cstring>

namespace qire {

std::string ReportPathFor(const std::string& logPath)
{
    const std::size_t nameStart = logPath.find_last_of('/') + 1;  // npos + 1 == 0
    // The first "." of the file name, passing over a leading one.
    const std::size_t dot = logPath.find('.', nameStart + 1);
    std::string report = dot == std::string::npos ? logPath + ".info" : logPath.substr(0, dot) + ".info";
    if (report == logPath)
        report = logPath + ".info";
    return report;
}

std::string ProvisionalReportHeader()
{
    return "QIRE CW Telemetry Decoder report\r\n" + std::string(61, '=') + "\r\n\r\n";
}

LoadResult LoadLogFile(TelemetryState& state, const std::string& path)
{
    int error = 0;
    FileReader reader(path, error);
    if (error != 0)
        return {false, "Cannot open " + path + ": " + ReaderErrorText(error)};

    const std::string reportPath = ReportPathFor(path);
    if (const WriteResult written = WriteFileAtomically(reportPath, ProvisionalReportHeader()); !written)
        return {false, written.Error};

    // Decode into a copy so that a read failure part way leaves the last good
    // load in place.
    TelemetryState loaded = state;
    BeginLoad(loaded);
    LineSplitter splitter;
    auto decode = [&](std::string_view line) { DecodeBeaconLine(loaded, line, LogSeparatorWord); };
    error = reader.ForEachChunk([&](std::string_view chunk) { splitter.Feed(chunk, decode); });
    if (error != 0)
        return {false, "Cannot read " + path + ": " + ReaderErrorText(error)};
    splitter.Finish(decode);

    loaded.ReportPath = reportPath;
    state = std::move(loaded);
    return {};
}

}  // namespace qire
