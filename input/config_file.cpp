#include "qire/input/config_file.h"

#include "qire/telemetry/line_splitter.h"
#include "qire/telemetry/text_transcoder.h"
#include "qire/files/fd_reader.h"

namespace qire {
namespace {

// A configuration line longer than this is not a setting of ours; holding it
// whole would only let a broken file use up memory.
constexpr std::size_t kLongestLine = 64 * 1024;

// Blanks and tabs around a key or value are layout, not part of it (a path
// that really ends in a blank cannot be set; no picture folder needs one).
std::string_view TrimBlanks(std::string_view text)
{
    constexpr std::string_view kBlanks = " \t";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

std::string Upper(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

void ApplyLine(std::string_view line, ConfigSettings& settings)
{
    if (line.empty() || line.front() == '#')
        return;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos)
        return;
    const std::string key = Upper(TrimBlanks(line.substr(0, equals)));
    const std::string_view value = TrimBlanks(line.substr(equals + 1));
    if (key == "IMAGE_PATH") {
        if (value.empty())
            return;
        settings.ImagePath.assign(value);
        if (settings.ImagePath.back() != '/')
            settings.ImagePath += '/';
    } else if (key == "SCREENSHOT") {
        settings.ShowPictureButton = Upper(value) == "YES";
    }
}

}  // namespace

void ApplyConfigText(std::string_view content, ConfigSettings& settings)
{
    // The transcoder hands on one text (all of it) or nothing.
    TranscodeText(content, [&](std::string_view text) {
        ForEachLine(text, [&](std::string_view line) { ApplyLine(line, settings); });
    });
}

void ReadConfig(const std::string& path, ConfigSettings& settings)
{
    FileResult opened;
    FdReader reader(path, FdReader::Accept::RegularFileOnly, opened);
    if (!opened)
        return;

    TextTranscoder text;
    LineSplitter splitter;
    bool overlong = false;  // the current line passed kLongestLine: skip it
    auto apply = [&](std::string_view line) {
        if (!overlong)
            ApplyLine(line, settings);
        overlong = false;
    };
    auto split = [&](std::string_view chunk) {
        splitter.Feed(chunk, apply);
        if (splitter.PendingSize() > kLongestLine) {
            overlong = true;
            splitter.DropPending();
        }
    };
    // A read failure ends the reading; what was applied stays.
    char buffer[64 * 1024];
    reader.ForEachChunk(buffer, sizeof buffer, [&](std::string_view chunk) { text.Feed(chunk, split); });
    text.Finish(split);
    splitter.Finish(apply);
}

}  // namespace qire
