// Reading a file in fixed-size chunks, so that memory does not grow with the
// file. Only regular files are read: a directory, fifo or device is refused
// at once instead of blocking or failing half way.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qire {

// errno-style code for a path that exists but is not a regular file.
inline constexpr int NotRegularFile = -1;

// The reason for an error code of FileReader, as a person reads it.
std::string ReaderErrorText(int error);

class FileReader {
public:
    static constexpr std::size_t ChunkSize = 64 * 1024;

    // Opens `path`; sets `error` to errno (or NotRegularFile) on failure.
    FileReader(const std::string& path, int& error);
    // Reads an already open descriptor (standard input); closes it only if owned.
    FileReader(int fd, bool owned) : fd_(fd), owned_(owned) {}
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Calls onChunk for every chunk to the end; returns 0 or the errno of a
    // failed read.
    template <typename OnChunk>
    int ForEachChunk(OnChunk&& onChunk);

private:
    // Reads one chunk into buffer_; returns its size, 0 at the end, or -errno.
    long ReadChunk();

    int fd_ = -1;
    bool owned_ = true;
    char buffer_[ChunkSize];
};

template <typename OnChunk>
int FileReader::ForEachChunk(OnChunk&& onChunk)
{
    for (;;) {
        const long got = ReadChunk();
        if (got < 0)
            return static_cast<int>(-got);
        if (got == 0)
            return 0;
        onChunk(std::string_view(buffer_, static_cast<std::size_t>(got)));
    }
}

}  // namespace qire
