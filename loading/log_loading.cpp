#include "qire/loading/log_loading.h"

#include "qire/files/fd_reader.h"
#include "qire/input/log_file.h"
#include "qire/output/frame_report.h"
#include "qire/output/report_file.h"

namespace qire {

FileResult LoadLogFile(const std::string& path, Load& load)
{
    FileResult result;
    FdReader reader(path, FdReader::Accept::RegularFileOnly, result);
    if (!result)
        return result;
    if (result = WriteFileAtomically(ReportPathFor(path), ProvisionalReportHeader()); !result)
        return result;
    Load loaded(path, load.KeepLimit());
    if (result = ReadLog(reader, path, loaded); !result)
        return result;
    load = std::move(loaded);
    return {};
}

FileResult LoadLogFile(TelemetryState& state, const std::string& path)
{
    Load load(path, FrameStore::Capacity);
    const FileResult result = LoadLogFile(path, load);
    if (!result)
        return result;
    ShowLoadInStore(load, state);
    state.ReportPath = ReportPathFor(path);
    return {};
}

}  // namespace qire
