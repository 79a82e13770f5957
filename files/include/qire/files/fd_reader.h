// The one reader of file descriptors: opens a file (or takes an open
// descriptor such as standard input) and reads it in chunks, so that memory
// does not grow with the file. A reader opened for regular files only
// refuses a directory, fifo or device at once instead of blocking on it or
// failing half way (the window); one opened for any file reads whatever
// the path names, fifos included (qire-decode).
#pragma once

#include "qire/files/file_result.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qire {

class FdReader {
public:
    enum class Accept { AnyFile, RegularFileOnly };

    struct Chunk {
        std::size_t Count = 0;  // 0 with Error 0: end of input
        int Error = 0;          // errno of a failed read
    };

    // Opens `path`; on failure the reader is closed and `result` says why.
    FdReader(const std::string& path, Accept accept, FileResult& result);
    // Reads an open descriptor; closes it at the end only when `owned`.
    FdReader(int fd, bool owned) : fd_(fd), owned_(owned) {}
    ~FdReader();
    FdReader(const FdReader&) = delete;
    FdReader& operator=(const FdReader&) = delete;

    bool IsOpen() const { return fd_ >= 0; }

    // The size of a regular file in bytes; 0 when unknown (a fifo, a terminal).
    std::uint64_t Size() const;

    // Reads at most `size` bytes into `buffer`, retrying when interrupted.
    Chunk Read(char* buffer, std::size_t size);

    // Calls onChunk(std::string_view) for every chunk read into `buffer` up
    // to the end; returns 0, or the errno of the read that failed.
    template <typename OnChunk>
    int ForEachChunk(char* buffer, std::size_t size, OnChunk&& onChunk)
    {
        for (;;) {
            const Chunk got = Read(buffer, size);
            if (got.Error != 0)
                return got.Error;
            if (got.Count == 0)
                return 0;
            onChunk(std::string_view(buffer, got.Count));
        }
    }

private:
    int fd_ = -1;
    bool owned_ = true;
};

}  // namespace qire
