// A log in chunks of a size chosen by the first byte: the chunked splitter
// gives the same lines as the whole-text splitter, the frame builder fed the
// same chunks gives one frame per marker line with that line's record and
// span, and the frame count of a load equals the number of marker lines.
// The text transcoder fed the same chunks gives the same text (and verdict)
// as the whole bytes at once.
#include "qire/telemetry/beacon_line.h"
#include "qire/telemetry/frame_builder.h"
#include "qire/telemetry/line_splitter.h"
#include "qire/telemetry/text_transcoder.h"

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

    std::string transcoded;
    const auto found = TranscodeText(text, [&](std::string_view t) { transcoded += t; });
    std::string transcodedInChunks;
    TextTranscoder transcoder;
    auto append = [&](std::string_view t) { transcodedInChunks += t; };
    for (std::size_t at = 0; at < text.size(); at += chunk)
        transcoder.Feed(text.substr(at, chunk), append);
    transcoder.Finish(append);
    if (transcoder.Found() != found || transcodedInChunks != transcoded ||
        (found == TextTranscoder::Encoding::NotText && !transcoded.empty()) ||
        (found == TextTranscoder::Encoding::Bytes && transcoded != text))
        std::abort();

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

    std::vector<Frame> frames;
    FrameBuilder builder(TextKind::Log);
    auto keep = [&](const Frame& frame) { frames.push_back(frame); };
    for (std::size_t at = 0; at < text.size(); at += chunk)
        builder.Feed(text.substr(at, chunk), keep);
    builder.Finish(keep);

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
    if (state.FrameCount != markers || static_cast<std::int64_t>(frames.size()) != markers)
        std::abort();
    for (const Frame& frame : frames) {
        if (frame.Span.Begin > frame.Span.End || frame.Span.End > text.size())
            std::abort();
        const std::string_view line = text.substr(frame.Span.Begin, frame.Span.End - frame.Span.Begin);
        if (line.find_first_of("\r\n") != std::string_view::npos)
            std::abort();
        if (DecodeLine(line, LogSeparatorWord, scratch) == LineKind::NotAFrame || scratch.State != frame.Record.State ||
            scratch.Text != frame.Record.Text)
            std::abort();
        if (FrameStore::Holds(frame.Number) && (state.FrameStore(frame.Number).State != frame.Record.State ||
                                                state.FrameStore(frame.Number).Text != frame.Record.Text))
            std::abort();
    }
    for (std::int64_t n = 1; n <= state.KeptFrameCount(); ++n) {
        if (state.FrameStore(n).State == FrameState::NotInLoad)
            std::abort();
    }
    return 0;
}
