// Where the decoder's bytes come from and go to: file descriptors in the
// program, strings in the tests.
#pragma once

#include "qire/files/fd_reader.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace qire::cli {

struct ReadResult {
    std::size_t Count = 0;  // 0 with Error 0: end of input
    int Error = 0;          // errno of a failed read
};

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads at most `size` bytes into `buffer`.
    virtual ReadResult Read(char* buffer, std::size_t size) = 0;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Writes all of `bytes`; returns 0 or the errno of the failure.
    virtual int Write(std::string_view bytes) = 0;
};

// Reads a file descriptor through the program's one FdReader; closes it at
// the end when it owns it.
class FdSource final : public ByteSource {
public:
    FdSource(int fd, bool owned) : reader_(fd, owned) {}
    // Opens `path` as qire-decode does: any file, fifos included.
    FdSource(const std::string& path, FileResult& result) : reader_(path, FdReader::Accept::AnyFile, result) {}

    ReadResult Read(char* buffer, std::size_t size) override;

private:
    FdReader reader_;
};

// Writes to a file descriptor that someone else owns (standard output, error).
class FdSink final : public ByteSink {
public:
    explicit FdSink(int fd) : fd_(fd) {}
    int Write(std::string_view bytes) override;

private:
    int fd_;
};

// Opens `path` for reading; on failure returns null and sets `error` to errno.
std::unique_ptr<ByteSource> OpenFileSource(const std::string& path, int& error);

}  // namespace qire::cli
