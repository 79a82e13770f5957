/*
 * Puts POSIX open, fstat, read and close behind one object whose fd_ is either a usable descriptor
 * or -1. The constructor settles which, and Size and Read test fd_ first, so both may be called
 * after a failed open.
 */
#include "qire/files/fd_reader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qire {

FdReader::FdReader(const std::string& path, Accept accept, FileResult& result)
{
    result = {};
    const bool regularOnly = accept == Accept::RegularFileOnly;
    // Non-blocking when only regular files are read, so that opening a fifo
    // does not wait for a writer before it is refused.
    const int flags = O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0);
    do {
        fd_ = ::open(path.c_str(), flags);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        result = FileResult::Failure(FileResult::Step::Open, errno, path);
        return;
    }
    if (!regularOnly)
        return;
    // The reason is kept in a local because close below may overwrite errno.
    int error = 0;
    struct stat info {};
    if (::fstat(fd_, &info) != 0)
        error = errno;
    else if (S_ISDIR(info.st_mode))
        error = EISDIR;
    else if (!S_ISREG(info.st_mode))
        error = NotRegularFile;
    if (error != 0) {
        ::close(fd_);
        // Without -1 the destructor would close the same number again, by then perhaps another
        // file's.
        fd_ = -1;
        result = FileResult::Failure(FileResult::Step::Open, error, path);
    }
}

FdReader::~FdReader()
{
    if (owned_ && fd_ >= 0)
        ::close(fd_);
}

std::uint64_t FdReader::Size() const
{
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0)
        return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

FdReader::Chunk FdReader::Read(char* buffer, std::size_t size)
{
    if (fd_ < 0)
        return {0, EBADF};
    for (;;) {
        // A short read is returned as it is; only an interrupted call is repeated.
        const ssize_t got = ::read(fd_, buffer, size);
        if (got >= 0)
            return {static_cast<std::size_t>(got), 0};
        if (errno != EINTR)
            return {0, errno};
    }
}

}  // namespace qire
