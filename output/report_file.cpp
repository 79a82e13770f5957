#include "qire/output/report_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace qire {
namespace {

WriteResult Failure(const std::string& path, int error)
{
    return {false, "Cannot write " + path + ": " + std::strerror(error)};
}

// Opens a new file beside `path` that no one else has, with the permissions
// an ordinary new file gets (the umask applies).
int CreateTemporaryBeside(const std::string& path, std::string& tempPath)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

WriteResult WriteFileAtomically(const std::string& path, std::string_view content)
{
    if (path.empty())
        return {false, "Cannot write a file without a name"};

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

WriteResult WriteFrameReport(const std::string& reportPath, std::string_view reportText)
{
    return WriteFileAtomically(reportPath, reportText);
}

}  // namespace qire
