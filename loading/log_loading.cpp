/*
 * Reads a log into a separate load that replaces the caller's only once reading succeeds. The
 * store overload runs the path overload first, then publishes the load and its report path.
 */
#include "qire/loading/log_loading.h"

#include "qire/files/fd_reader.h"
#include "qire/input/log_file.h"
#include "qire/output/frame_report.h"
#include "qire/output/report_file.h"

namespace qire {

LogLoadResult LoadLogFile(const std::string& path, Load& load, const ReadProgress& goOn)
{
    LogLoadResult result;
    FdReader reader(path, FdReader::Accept::RegularFileOnly, result.Log);
    if (!result.Log)
        return result;
    result.Report = WriteReport(ReportPathFor(path), ProvisionalReportHeader());
    Load loaded(path, load.KeepLimit());
    // The read's outcome overwrites the successful open's, so result.Log tells of whichever step
    // failed.
    if (result.Log = ReadLog(reader, path, loaded, goOn); !result.Log)
        return result;
    load = std::move(loaded);
    return result;
}

LogLoadResult LoadLogFile(TelemetryState& state, const std::string& path)
{
    Load load(path, FrameStore::Capacity);
    const LogLoadResult result = LoadLogFile(path, load);
    if (!result)
        return result;
    ShowLoadInStore(load, state);
    state.ReportPath = ReportPathFor(path);
    return result;
}

}  // namespace qire
