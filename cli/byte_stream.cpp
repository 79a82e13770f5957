#include "qire/cli/byte_stream.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qire::cli {

FdSource::~FdSource()
{
    if (owned_)
        ::close(fd_);
}

ReadResult FdSource::Read(char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, size);
        if (got >= 0)
            return {static_cast<std::size_t>(got), 0};
        if (errno != EINTR)
            return {0, errno};
    }
}

int FdSink::Write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return 0;
}

std::unique_ptr<ByteSource> OpenFileSource(const std::string& path, int& error)
{
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    error = 0;
    return std::make_unique<FdSource>(fd, true);
}

}  // namespace qire::cli
