// Splitting input into lines: whole texts and chunked streams.
#include "qire/telemetry/line_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qire {
namespace {

using Lines = std::vector<std::string>;

// Gathers what ForEachLine hands out for the whole text. Each view is copied into a string of its
// own, so the result can be compared after the callback has returned.
Lines WholeText(std::string_view text)
{
    Lines lines;
    ForEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

Lines InChunks(std::string_view text, std::size_t chunkSize)
{
    Lines lines;
    LineSplitter splitter;
    auto add = [&](std::string_view line) { lines.emplace_back(line); };
    // substr shortens the last piece by itself. The step must be above zero, or the loop would not
    // advance; an empty text skips the loop and goes straight to Finish.
    for (std::size_t at = 0; at < text.size(); at += chunkSize)
        splitter.Feed(text.substr(at, chunkSize), add);
    splitter.Finish(add);
    return lines;
}

struct SplitCase {
    const char* name;
    const char* text;
    Lines lines;
};

class LineSplitTest : public testing::TestWithParam<SplitCase> {};

// Every chunk size gives the same lines as the whole text, including a CR LF
// pair cut between two chunks.
TEST_P(LineSplitTest, SameLinesWholeAndInEveryChunkSize)
{
    const SplitCase& c = GetParam();
    EXPECT_EQ(WholeText(c.text), c.lines);
    // Size 1 cuts through each CR LF pair; at 8 even the longest text, the 8 bytes of "Mixed",
    // arrives in one chunk.
    for (std::size_t size = 1; size <= 8; ++size)
        EXPECT_EQ(InChunks(c.text, size), c.lines) << "chunk size " << size;
}

// In "Mixed", CR LF ends "a", the lone CR ends an empty line, and the second LF after "b" ends
// another.
const SplitCase kSplitCases[] = {
    {"CrLf", "a\r\nbc\r\n", {"a", "bc"}},
    {"LfOnly", "a\nbc\n", {"a", "bc"}},
    {"CrOnly", "a\rbc\r", {"a", "bc"}},
    {"Mixed", "a\r\n\rb\n\nc", {"a", "", "b", "", "c"}},
    {"LastLineWithoutEnd", "abc", {"abc"}},
    {"LfCrIsTwoLineEnds", "a\n\rb", {"a", "", "b"}},
    {"Empty", "", {}},
};

INSTANTIATE_TEST_SUITE_P(Texts, LineSplitTest, testing::ValuesIn(kSplitCases),
                         [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qire
