// The one road from text to frames. Text goes in as it arrives, in chunks of
// any size (a whole file, a paste, one Morse sign at a time); frames come out
// numbered as soon as they are complete. Lines end at CR LF, CR or LF, also
// when the pair is cut between two chunks. Pasted text also ends a frame at
// every "HI HI" and "HIHI", found across chunk boundaries as well: the same
// pieces as replacing every "HI HI" and then every "HIHI" in the whole text
// by a line break. Each marker piece is decoded by DecodeLine (log text with
// the separator word "HIHI", pasted text with "HI HI") and numbered from 1.
// A piece may be at most LongestLine bytes long (a log line; in pasted text
// the part of a line between separators): a longer one stops the builder,
// which then only says where (Overlong), so that an endless line (a device,
// a file of NUL bytes) cannot use up memory. A log line that begins with a
// date and a time (LeadingUtc) gives its frame that time; the rest of the
// line is decoded.
#pragma once

#include "qire/telemetry/beacon_line.h"
#include "qire/telemetry/frame_store.h"
#include "qire/telemetry/line_splitter.h"
#include "qire/telemetry/utc_time.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qire {

// The longest piece a builder takes: 64 MiB.
inline constexpr std::size_t LongestLine = std::size_t{64} << 20;

// What kind of text a builder reads.
enum class TextKind {
    Log,     // one frame to a line; "HIHI" is a noise word of the line
    Pasted,  // "HI HI" and "HIHI" separate frames, also within a line
};

// Where a frame's text lies among all the bytes fed to its builder:
// [Begin, End). A caller that knows more about its text (the time a sign was
// heard) maps these offsets to that.
struct TextSpan {
    std::uint64_t Begin = 0;
    std::uint64_t End = 0;
};

// One frame marker piece of a text, as the builder hands it out.
struct Frame {
    std::int64_t Number = 0;  // position among the marker pieces of its text, from 1
    FrameRecord Record;       // State is Decoded, Incomplete or Garbled
    TextSpan Span;            // the whole piece, with the time its line began with
    std::optional<UtcMs> Utc; // log text: the time its line began with, when it did
};

class FrameBuilder {
public:
    // `firstNumber` is the number the next frame gets (a caller that
    // re-decodes the rest of a text from a line goes on from there).
    // `longestLine`: the longest piece taken (tests make it small).
    explicit FrameBuilder(TextKind kind, std::int64_t firstNumber = 1, std::size_t longestLine = LongestLine)
        : kind_(kind), next_(firstNumber), longest_(longestLine)
    {
    }

    // Decodes what `chunk` completes; calls onFrame(const Frame&) for each
    // frame in order. The frame is valid during the call only.
    template <typename OnFrame>
    void Feed(std::string_view chunk, OnFrame&& onFrame);

    // The text has ended: its last piece, with or without a line end, is
    // decoded too. The builder can then start a new text (numbers go on).
    template <typename OnFrame>
    void Finish(OnFrame&& onFrame);

    // The number the next frame will get.
    std::int64_t NextNumber() const { return next_; }

    // Bytes held back for the piece not yet complete (for callers that bound it).
    std::size_t PendingSize() const { return kind_ == TextKind::Log ? lines_.PendingSize() : part_.size(); }

    // 0, or the number (from 1) of the line that held a piece longer than
    // the longest taken. The builder then takes nothing more: the frames
    // before that piece are all that came out.
    std::int64_t Overlong() const { return overlongLine_; }

private:
    // Stops the builder when what is held can only end as a piece that is
    // too long: a log line's start, or a pasted part of which only the last
    // 6 bytes may still turn out to be a separator.
    void CheckPending()
    {
        const std::size_t held = kind_ == TextKind::Log ? lines_.PendingSize() : part_.size();
        const std::size_t slack = kind_ == TextKind::Log ? 0 : 6;
        if (held > longest_ + slack && overlongLine_ == 0)
            overlongLine_ = linesEnded_ + 1;
    }

    template <typename OnFrame>
    void DecodePiece(std::string_view piece, std::uint64_t begin, OnFrame& onFrame);
    // Pasted text: `text` holds no line end and follows part_.
    template <typename OnFrame>
    void FeedPastedLine(std::string_view text, OnFrame& onFrame);
    // Pasted text: the line ends; part_ is complete.
    template <typename OnFrame>
    void EndPastedLine(OnFrame& onFrame);
    // Splits `part` (which holds no "HI HI") at every "HIHI"; only the pieces
    // known to be final are decoded unless `complete`. Returns the bytes used.
    // `searchFrom`: no "HIHI" starts before it (searched by an earlier call).
    template <typename OnFrame>
    std::size_t SplitAtHiHi(std::string_view part, std::uint64_t begin, bool complete, std::size_t searchFrom,
                            OnFrame& onFrame);

    TextKind kind_;
    std::int64_t next_;
    std::size_t longest_;
    std::int64_t linesEnded_ = 0;    // line ends passed so far
    std::int64_t overlongLine_ = 0;  // see Overlong()
    Frame frame_;
    std::uint64_t fed_ = 0;  // bytes fed so far

    // Log text: lines, and the offset where the line being read began.
    LineSplitter lines_;
    std::uint64_t lineBegin_ = 0;

    // Pasted text: the part of the current line after the last separator
    // taken, not yet decoded, and where it began.
    std::string part_;
    std::uint64_t partBegin_ = 0;

    bool afterCr_ = false;  // the last chunk ended with CR: a leading LF belongs to it
};

// The whole of one text fed at once (tests, fuzzers, small callers).
template <typename OnFrame>
void BuildFrames(std::string_view text, TextKind kind, OnFrame&& onFrame)
{
    FrameBuilder builder(kind);
    builder.Feed(text, onFrame);
    builder.Finish(onFrame);
}

template <typename OnFrame>
void FrameBuilder::DecodePiece(std::string_view piece, std::uint64_t begin, OnFrame& onFrame)
{
    if (overlongLine_ != 0)
        return;
    if (piece.size() > longest_) {
        overlongLine_ = linesEnded_ + 1;
        return;
    }
    const std::string_view separator = kind_ == TextKind::Log ? LogSeparatorWord : PastedSeparatorWord;
    std::string_view line = piece;
    frame_.Utc.reset();
    if (kind_ == TextKind::Log) {
        std::size_t rest = 0;
        frame_.Utc = LeadingUtc(line, rest);
        line.remove_prefix(frame_.Utc ? rest : 0);
    }
    if (DecodeLine(line, separator, frame_.Record) == LineKind::NotAFrame)
        return;
    frame_.Number = next_++;
    frame_.Span = {begin, begin + piece.size()};
    onFrame(static_cast<const Frame&>(frame_));
}

template <typename OnFrame>
void FrameBuilder::Feed(std::string_view chunk, OnFrame&& onFrame)
{
    if (overlongLine_ != 0)
        return;
    const std::uint64_t chunkBegin = fed_;
    fed_ += chunk.size();
    if (kind_ == TextKind::Log) {
        if (afterCr_ && !chunk.empty()) {
            afterCr_ = false;
            if (chunk[0] == '\n')
                lineBegin_ = chunkBegin + 1;  // the LF of a CR LF cut between chunks
        }
        lines_.Feed(chunk, [&](std::string_view line) {
            DecodePiece(line, lineBegin_, onFrame);
            if (overlongLine_ == 0)
                ++linesEnded_;
            // The line's end lies in this chunk; the next line starts after
            // it, and after the LF of a CR LF.
            auto at = static_cast<std::size_t>(lineBegin_ + line.size() - chunkBegin);
            if (chunk[at] == '\r') {
                if (at + 1 == chunk.size())
                    afterCr_ = true;
                else if (chunk[at + 1] == '\n')
                    ++at;
            }
            lineBegin_ = chunkBegin + at + 1;
        });
        CheckPending();
        return;
    }

    std::size_t start = 0;
    if (afterCr_ && !chunk.empty()) {
        afterCr_ = false;
        if (chunk[0] == '\n') {
            start = 1;
            partBegin_ = chunkBegin + 1;
        }
    }
    while (start < chunk.size()) {
        std::size_t end = start;
        while (end < chunk.size() && chunk[end] != '\r' && chunk[end] != '\n')
            ++end;
        FeedPastedLine(chunk.substr(start, end - start), onFrame);
        if (end == chunk.size())
            break;
        EndPastedLine(onFrame);
        if (overlongLine_ != 0)
            return;
        ++linesEnded_;
        if (chunk[end] == '\r') {
            if (end + 1 < chunk.size()) {
                if (chunk[end + 1] == '\n')
                    ++end;
            } else {
                afterCr_ = true;
            }
        }
        start = end + 1;
        partBegin_ = chunkBegin + start;
    }
    CheckPending();
}

template <typename OnFrame>
void FrameBuilder::Finish(OnFrame&& onFrame)
{
    if (overlongLine_ != 0)
        return;
    if (kind_ == TextKind::Log) {
        lines_.Finish([&](std::string_view line) { DecodePiece(line, lineBegin_, onFrame); });
        lineBegin_ = fed_;
    } else {
        EndPastedLine(onFrame);
        partBegin_ = fed_;
    }
    afterCr_ = false;
    if (overlongLine_ == 0)
        linesEnded_ = 0;  // a new text counts its lines from 1
}

template <typename OnFrame>
void FrameBuilder::FeedPastedLine(std::string_view text, OnFrame& onFrame)
{
    if (text.empty())
        return;
    // The matches before the end of part_ were all looked for; only those
    // that the new text may complete are looked for again: a "HI HI" ends
    // at most 4 bytes into it, an undecided "HIHI" started at most 6 bytes
    // before its end.
    const std::size_t held = part_.size();
    const bool direct = held == 0;
    if (!direct)
        part_.append(text);
    std::string_view part = direct ? text : std::string_view(part_);
    std::uint64_t begin = partBegin_;
    std::size_t used = 0;        // bytes of `part` already decoded
    std::size_t from = held > 6 ? held - 6 : 0;  // where the search may find something new
    for (;;) {
        const std::size_t separator = part.find(PastedSeparatorWord, from > used ? from : used);
        if (separator == std::string_view::npos)
            break;
        SplitAtHiHi(part.substr(used, separator - used), begin + used, true, 0, onFrame);
        used = separator + PastedSeparatorWord.size();
        from = used;
    }
    // Without a new "HI HI", a "HIHI" can only start in the last 6 bytes
    // held before or in the new text.
    const std::size_t searchFrom = used == 0 ? from : 0;
    used += SplitAtHiHi(part.substr(used), begin + used, false, searchFrom, onFrame);
    if (direct) {
        part_.assign(text.substr(used));
    } else if (used > 0) {
        part_.erase(0, used);
    }
    partBegin_ = begin + used;
}

template <typename OnFrame>
void FrameBuilder::EndPastedLine(OnFrame& onFrame)
{
    SplitAtHiHi(part_, partBegin_, true, part_.size() > 6 ? part_.size() - 6 : 0, onFrame);
    part_.clear();
}

template <typename OnFrame>
std::size_t FrameBuilder::SplitAtHiHi(std::string_view part, std::uint64_t begin, bool complete,
                                      std::size_t searchFrom, OnFrame& onFrame)
{
    constexpr std::string_view kJoined = "HIHI";
    std::size_t start = 0;
    for (std::size_t at = part.find(kJoined, searchFrom); at != std::string_view::npos; at = part.find(kJoined, start)) {
        // "HI HI" goes first: a "HIHI" may still turn out to be the start of
        // "HIHI HI", whose "HI HI" takes its second pair. Three more bytes
        // on the same line settle it (no "HI HI" was found in `part`).
        if (!complete && part.size() - at < kJoined.size() + 3)
            return start;
        DecodePiece(part.substr(start, at - start), begin + start, onFrame);
        start = at + kJoined.size();
    }
    if (!complete)
        return start;
    DecodePiece(part.substr(start), begin + start, onFrame);
    return part.size();
}

}  // namespace qire
