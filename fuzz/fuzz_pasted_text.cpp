// Pasted text through the frame builder, in chunks of a size chosen by the
// first byte: the same frames (numbers, records, text spans) as the whole
// text fed at once, and the same as the plain rule written out below
// (every "HI HI", then every "HIHI", becomes a line break; each line is
// decoded with "HI HI"). With a small line limit (from the first byte as
// well), pasted and log text stop at the same frame and line whole and in
// chunks, and the frames before are the first frames of the unlimited run.
#include "qire/telemetry/frame_builder.h"
#include "qire/telemetry/line_splitter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace qire;

namespace {

struct Seen {
    std::int64_t Number;
    FrameState State;
    std::string Text;
    std::uint64_t Begin, End;
    bool operator==(const Seen&) const = default;
};

std::string ReplaceAll(std::string_view text, std::string_view from)
{
    std::string result;
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
        result.append(text.substr(start, at - start));
        result += '\n';
        start = at + from.size();
    }
    result.append(text.substr(start));
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t chunk = data[0] % 16 + 1;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::vector<Seen> whole;
    BuildFrames(text, TextKind::Pasted, [&](const Frame& f) {
        whole.push_back({f.Number, f.Record.State, f.Record.Text, f.Span.Begin, f.Span.End});
    });

    std::vector<Seen> chunked;
    FrameBuilder builder(TextKind::Pasted);
    auto add = [&](const Frame& f) {
        chunked.push_back({f.Number, f.Record.State, f.Record.Text, f.Span.Begin, f.Span.End});
    };
    for (std::size_t at = 0; at < text.size(); at += chunk)
        builder.Feed(text.substr(at, chunk), add);
    builder.Finish(add);
    if (whole != chunked)
        std::abort();

    for (const TextKind kind : {TextKind::Pasted, TextKind::Log}) {
        const std::size_t limit = (data[0] >> 4) + 4;
        std::vector<Seen> unlimited, limitedWhole, limitedChunked;
        auto into = [](std::vector<Seen>& seen) {
            return [&seen](const Frame& f) {
                seen.push_back({f.Number, f.Record.State, f.Record.Text, f.Span.Begin, f.Span.End});
            };
        };
        BuildFrames(text, kind, into(unlimited));
        FrameBuilder whole(kind, 1, limit);
        whole.Feed(text, into(limitedWhole));
        whole.Finish(into(limitedWhole));
        FrameBuilder chunked(kind, 1, limit);
        for (std::size_t at = 0; at < text.size(); at += chunk)
            chunked.Feed(text.substr(at, chunk), into(limitedChunked));
        chunked.Finish(into(limitedChunked));
        if (limitedWhole != limitedChunked || whole.Overlong() != chunked.Overlong())
            std::abort();
        if (limitedWhole.size() > unlimited.size() ||
            !std::equal(limitedWhole.begin(), limitedWhole.end(), unlimited.begin()) ||
            (whole.Overlong() == 0 && limitedWhole != unlimited))
            std::abort();
    }

    // The plain rule: frames in the same order with the same records, and
    // each span holds exactly the piece's text.
    std::vector<Seen> plain;
    FrameRecord record;
    ForEachLine(ReplaceAll(ReplaceAll(text, "HI HI"), "HIHI"), [&](std::string_view line) {
        if (DecodeLine(line, PastedSeparatorWord, record) != LineKind::NotAFrame)
            plain.push_back({static_cast<std::int64_t>(plain.size()) + 1, record.State, record.Text, 0, 0});
    });
    if (plain.size() != whole.size())
        std::abort();
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const Seen& got = whole[i];
        if (got.Number != plain[i].Number || got.State != plain[i].State || got.Text != plain[i].Text)
            std::abort();
        if (got.Begin > got.End || got.End > text.size())
            std::abort();
        FrameRecord again;
        if (DecodeLine(text.substr(got.Begin, got.End - got.Begin), PastedSeparatorWord, again) == LineKind::NotAFrame ||
            again.State != got.State || again.Text != got.Text)
            std::abort();
    }
    return 0;
}
