// A log file on disk through LoadLogFile (open, provisional report, read). The first byte picks the log's name
// (one of them is a ".info" name, whose report must go elsewhere) and whether
// the report is blocked by a directory of its name; the rest is the log.
// Besides not crashing: the log's bytes read as text (byte-order marks,
// UTF-16) give its lines; bytes that look like no text fail the load and
// leave the last good load as it was; the count equals the number of marker
// lines, each kept record is what its line decodes to, the log is never
// written, and a report blocked by a directory does not stop the load.
#include "qire/telemetry/beacon_line.h"
#include "qire/telemetry/line_splitter.h"
#include "qire/telemetry/text_transcoder.h"
#include "qire/loading/log_loading.h"
#include "qire/output/frame_report.h"
#include "qire/output/report_file.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

using namespace qire;

namespace {

namespace fs = std::filesystem;

const fs::path& WorkDir()
{
    static const fs::path dir = [] {
        fs::path made = fs::temp_directory_path() / ("qire-fuzz-log-" + std::to_string(::getpid()));
        fs::remove_all(made);
        fs::create_directories(made);
        std::atexit([] { std::error_code ignored; fs::remove_all(WorkDir(), ignored); });
        return made;
    }();
    return dir;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool SameRecord(const FrameRecord& a, const FrameRecord& b)
{
    return a.State == b.State && a.Text == b.Text && a.Value == b.Value;
}

bool SameLoad(const TelemetryState& a, const TelemetryState& b)
{
    if (a.FrameCount != b.FrameCount || a.ReportPath != b.ReportPath)
        return false;
    for (std::int64_t n = 1; n <= FrameStore::Capacity; ++n) {
        if (!SameRecord(a.FrameStore(n), b.FrameStore(n)))
            return false;
    }
    return true;
}

// A good load that every fuzz input starts from.
const TelemetryState& PreviousLoad()
{
    static const TelemetryState state = [] {
        TelemetryState loaded;
        const fs::path log = WorkDir() / "previous.txt";
        std::ofstream(log, std::ios::binary) << "DE QX0TLM QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2\r\nQIRE 01\r\n";
        if (!LoadLogFile(loaded, log.string()) || loaded.FrameCount != 2)
            std::abort();
        return loaded;
    }();
    return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const char* const kNames[] = {"pass.txt", "pass.info", "pass", ".pass.log"};
    const fs::path log = WorkDir() / kNames[data[0] & 3];
    const bool reportBlocked = (data[0] & 4) != 0;
    const std::string content(reinterpret_cast<const char*>(data + 1), size - 1);

    const TelemetryState& previous = PreviousLoad();
    for (const auto& entry : fs::directory_iterator(WorkDir())) {
        if (entry.path().filename() != "previous.txt" && entry.path().filename() != "previous.info")
            fs::remove_all(entry.path());
    }
    std::ofstream(log, std::ios::binary) << content;
    const std::string report = ReportPathFor(log.string());
    if (report == log.string())
        std::abort();
    if (reportBlocked)
        fs::create_directory(report);

    TelemetryState state = previous;
    const LogLoadResult result = LoadLogFile(state, log.string());
    if (ReadAll(log) != content)
        std::abort();  // the log is only ever read

    std::string text;
    const bool isText = TranscodeText(content, [&](std::string_view t) { text += t; }) !=
                        TextTranscoder::Encoding::NotText;
    if (!isText) {
        if (result || result.Log.Error != NotText || !SameLoad(state, previous))
            std::abort();
        return 0;
    }
    // A report that cannot be written does not stop the load.
    if (!result || state.ReportPath != report)
        std::abort();
    if (reportBlocked) {
        if (result.Report || result.Report.Path != report || !fs::is_directory(report))
            std::abort();
    } else if (!result.Report || ReadAll(report) != ProvisionalReportHeader()) {
        std::abort();
    }

    // The same lines decoded one by one give the count and every kept record.
    std::int64_t markers = 0;
    FrameRecord expected;
    bool recordsAgree = true;
    ForEachLine(text, [&](std::string_view line) {
        if (DecodeLine(line, LogSeparatorWord, expected) == LineKind::NotAFrame)
            return;
        ++markers;
        if (FrameStore::Holds(markers)) {
            const FrameRecord& kept = state.FrameStore(markers);
            // A record without values keeps its old ones: only state and text must agree.
            recordsAgree = recordsAgree && kept.State == expected.State && kept.Text == expected.Text &&
                           (!kept.HasValues() ||
                            (kept.Value == expected.Value && kept.KnownChannels == expected.KnownChannels));
        }
    });
    if (state.FrameCount != markers || !recordsAgree)
        std::abort();
    for (std::int64_t n = state.KeptFrameCount() + 1; n <= FrameStore::Capacity; ++n) {
        if (state.FrameStore(n).State != FrameState::NotInLoad)
            std::abort();
    }
    return 0;
}
