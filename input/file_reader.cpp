/*
 * Opens a path and hands out its bytes a buffer at a time. The path constructor leaves either an
 * open regular file or fd_ at -1, which ReadChunk and the destructor test for.
 */
#include "qire/input/file_reader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qire {

std::string ReaderErrorText(int error)
{
    // Our own code, not an errno, so strerror has no text for it.
    if (error == NotRegularFile)
        return "not a regular file";
    return std::strerror(error);
}

FileReader::FileReader(const std::string& path, int& error)
{
    error = 0;
    // Non-blocking so that opening a fifo does not wait for a writer.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        error = errno;
        return;
    }
    struct stat info {};
    // Asks the open descriptor, not the path, so the file checked is the file read.
    if (::fstat(fd_, &info) != 0) {
        error = errno;
    } else if (S_ISDIR(info.st_mode)) {
        error = EISDIR;
    } else if (!S_ISREG(info.st_mode)) {
        error = NotRegularFile;
    }
    if (error != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

FileReader::~FileReader()
{
    if (owned_ && fd_ >= 0)
        ::close(fd_);
}

long FileReader::ReadChunk()
{
    if (fd_ < 0)
        return -EBADF;
    // A signal that interrupts the read before any byte came is no failure: read again.
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
        if (got >= 0)
            return static_cast<long>(got);
        if (errno != EINTR)
            return -static_cast<long>(errno);
    }
}

}  // namespace qire
