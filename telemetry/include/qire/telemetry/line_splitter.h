// Splits text into lines at CR LF, CR or LF, also when the text arrives in
// chunks and a CR LF pair is cut between two of them.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace qire {

class LineSplitter {
public:
    // Calls onLine(std::string_view) for every line completed by `chunk`.
    template <typename OnLine>
    void Feed(std::string_view chunk, OnLine&& onLine);

    // Ends the text: a last line without a line end is still a line.
    template <typename OnLine>
    void Finish(OnLine&& onLine);

    // Length of the longest line held back so far (for callers that bound it).
    std::size_t PendingSize() const { return pending_.size(); }

    // Forgets what was held of the current line; its rest still ends it.
    void DropPending() { pending_.clear(); }

private:
    std::string pending_;      // start of a line whose end has not arrived
    bool afterCr_ = false;     // the last chunk ended with CR: a leading LF belongs to it
    bool pendingLine_ = false; // pending_ holds a started line (possibly empty)
};

// Calls onLine for every line of a whole text. The next CR and the next LF
// are each looked up with memchr only once they have been passed, so the
// text is scanned at memchr speed whatever its line ends.
template <typename OnLine>
void ForEachLine(std::string_view text, OnLine&& onLine)
{
    const char* at = text.data();
    const char* const end = at + text.size();
    auto next = [end](const char* from, char c) {
        const void* found = from < end ? std::memchr(from, c, static_cast<std::size_t>(end - from)) : nullptr;
        return found ? static_cast<const char*>(found) : end;
    };
    const char* cr = next(at, '\r');
    const char* lf = next(at, '\n');
    while (at < end) {
        const char* lineEnd = cr < lf ? cr : lf;
        onLine(std::string_view(at, static_cast<std::size_t>(lineEnd - at)));
        if (lineEnd == end)
            break;
        at = lineEnd + 1;
        if (lineEnd == cr && at == lf)
            ++at;  // CR LF is one line end
        if (cr < at)
            cr = next(at, '\r');
        if (lf < at)
            lf = next(at, '\n');
    }
}

template <typename OnLine>
void LineSplitter::Feed(std::string_view chunk, OnLine&& onLine)
{
    std::size_t start = 0;
    if (afterCr_ && !chunk.empty()) {
        afterCr_ = false;
        if (chunk[0] == '\n')
            start = 1;
    }
    const std::size_t size = chunk.size();
    while (start < size) {
        std::size_t end = start;
        while (end < size && chunk[end] != '\r' && chunk[end] != '\n')
            ++end;
        if (end == size) {
            pending_.append(chunk.data() + start, size - start);
            pendingLine_ = true;
            return;
        }
        if (pendingLine_) {
            pending_.append(chunk.data() + start, end - start);
            onLine(std::string_view(pending_));
            pending_.clear();
            pendingLine_ = false;
        } else {
            onLine(chunk.substr(start, end - start));
        }
        if (chunk[end] == '\r') {
            if (end + 1 < size) {
                if (chunk[end + 1] == '\n')
                    ++end;
            } else {
                afterCr_ = true;
            }
        }
        start = end + 1;
    }
}

template <typename OnLine>
void LineSplitter::Finish(OnLine&& onLine)
{
    if (pendingLine_)
        onLine(std::string_view(pending_));
    pending_.clear();
    pendingLine_ = false;
    afterCr_ = false;
}

}  // namespace qire
