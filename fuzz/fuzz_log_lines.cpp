// A log in chunks of a size chosen by the first byte: the chunked splitter
// gives the same lines as the whole-text splitter, and the frame count of a
// load equals the number of marker lines.
#include "qire/decoder/beacon_line.h"
#include "qire/decoder/line_splitter.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace qire;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t chunk = data[0] % 16 + 1;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::vector<std::string> whole;
    ForEachLine(text, [&](std::string_view line) { whole.emplace_back(line); });

    std::vector<std::string> chunked;
    LineSplitter splitter;
    auto add = [&](std::string_view line) { chunked.emplace_back(line); };
    for (std::size_t at = 0; at < text.size(); at += chunk)
        splitter.Feed(text.substr(at, chunk), add);
    splitter.Finish(add);
    if (whole != chunked)
        std::abort();

    TelemetryState state;
    BeginLoad(state);
    std::int64_t markers = 0;
    FrameRecord scratch;
    for (const std::string& line : whole) {
        const LineKind kind = DecodeBeaconLine(state, line, LogSeparatorWord);
        if (kind != DecodeLine(line, LogSeparatorWord, scratch))
            std::abort();
        markers += kind != LineKind::NotAFrame;
    }
    if (state.FrameCount != markers)
        std::abort();
    for (std::int64_t n = 1; n <= state.KeptFrameCount(); ++n) {
        if (state.FrameStore(n).State == FrameState::NotInLoad)
            std::abort();
    }
    return 0;
}
