#include "qire/output/report_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace qire {
namespace {

FileResult Failure(const std::string& path, int error)
{
    return FileResult::Failure(FileResult::Step::Write, error, path);
}

// Opens a new file beside `path` that no one else has, with the permissions
// an ordinary new file gets (the umask applies). Its name has a short fixed
// pattern, ".qire-PID-N.tmp" in the same directory, so that it fits the
// file system's limit on a name whatever the length of the report's name
// (up to 255 bytes); O_EXCL and the next number settle a clash.
int CreateTemporaryBeside(const std::string& path, std::string& tempPath)
{
    static std::atomic<unsigned> counter{0};
    const std::string directory = path.substr(0, path.find_last_of('/') + 1);  // "" or ending in '/'
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = directory + ".qire-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

std::string ReportPathFor(const std::string& logPath)
{
    const std::size_t nameStart = logPath.find_last_of('/') + 1;  // npos + 1 == 0
    // The first "." of the file name, passing over a leading one.
    const std::size_t dot = logPath.find('.', nameStart + 1);
    std::string report = dot == std::string::npos ? logPath + ".info" : logPath.substr(0, dot) + ".info";
    if (report == logPath)
        report = logPath + ".info";
    return report;
}

FileResult WriteFileAtomically(const std::string& path, std::string_view content)
{
    if (path.empty())
        return Failure(path, ENOENT);

    std::string tempPath;
    const int fd = CreateTemporaryBeside(path, tempPath);
    if (fd < 0)
        return Failure(path, errno);

    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(tempPath.c_str());
            return Failure(path, error);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(tempPath.c_str());
        return Failure(path, error);
    }
    if (std::rename(tempPath.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(tempPath.c_str());
        return Failure(path, error);
    }
    return {};
}

}  // namespace qire
