#include "qire/loading/report_writing.h"

#include "qire/telemetry/channel_table.h"
#include "qire/output/frame_report.h"
#include "qire/output/report_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

namespace qire {
namespace {

constexpr std::size_t StartLength = 64;  // more than the longest first line we test

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// "Frame N is ": the one-line report of a frame that was not decoded.
bool StartsLikeFrameLine(std::string_view text)
{
    constexpr std::string_view frame = "Frame ";
    if (!StartsWith(text, frame))
        return false;
    std::size_t at = frame.size();
    const std::size_t digits = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0)
        ++at;
    return at > digits && StartsWith(text.substr(at), " is ");
}

std::string ProvisionalTitleLine()
{
    const std::string header = ProvisionalReportHeader();
    return header.substr(0, header.find('\n') + 1);
}

std::string FirstChannelLineStart()
{
    ChannelTable channels;
    InitChannelTable(channels);
    return channels[0].Name + ": ";
}

// The first bytes of the regular file `path`; false when it cannot be read.
bool ReadStart(const std::string& path, std::string& start)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    start.resize(StartLength);
    std::size_t got = 0;
    while (got < start.size()) {
        const ssize_t n = ::read(fd, start.data() + got, start.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    start.resize(got);
    return true;
}

}  // namespace

bool StartsLikeOurReport(std::string_view start)
{
    static const std::string title = ProvisionalTitleLine();
    static const std::string firstChannel = FirstChannelLineStart();
    return StartsWith(start, title) || StartsWith(start, firstChannel) || StartsLikeFrameLine(start);
}

ReportResult WriteReport(const std::string& path, std::string_view content)
{
    struct stat there {};
    if (!path.empty() && ::lstat(path.c_str(), &there) == 0 && !S_ISDIR(there.st_mode)) {
        if (!S_ISREG(there.st_mode))
            return {ReportResult::Outcome::NotOurs, {}, path};
        std::string start;
        if (!ReadStart(path, start) || (!start.empty() && !StartsLikeOurReport(start)))
            return {ReportResult::Outcome::NotOurs, {}, path};
        // The write bits, not access(): root may write anything, but a
        // report made read-only is one its user wants to keep.
        if ((there.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return {ReportResult::Outcome::ReadOnly, {}, path};
    }
    if (FileResult written = WriteFileAtomically(path, content); !written)
        return {ReportResult::Outcome::Failed, std::move(written), path};
    return {ReportResult::Outcome::Written, {}, path};
}

}  // namespace qire
