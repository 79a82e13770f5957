/*
 * Reads and writes raw bytes on file descriptors for the command line decoder, and hands each
 * failure back as an error number, with 0 for success.
 */
#include "qire/cli/byte_stream.h"

#include <cerrno>
#include <unistd.h>

namespace qire::cli {

ReadResult FdSource::Read(char* buffer, std::size_t size)
{
    const FdReader::Chunk got = reader_.Read(buffer, size);
    return {got.Count, got.Error};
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
        // A write may take fewer bytes than offered: 3 taken of 10 leave 7 for the next round.
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return 0;
}

std::unique_ptr<ByteSource> OpenFileSource(const std::string& path, int& error)
{
    FileResult opened;
    auto source = std::make_unique<FdSource>(path, opened);
    error = opened.Error;
    if (!opened)
        return nullptr;
    return source;
}

}  // namespace qire::cli
