// What became of a file operation, as a value: nothing went wrong, or what
// was being done (open, read, write), the system's reason (errno) and the
// file's path. Readers and writers of every layer return it; whoever shows
// it (the window, qire-decode) writes the sentence.
#pragma once

#include <string>

namespace qire {

// The reason of a path that exists but is not a regular file (a directory,
// fifo or device refused by a reader that reads regular files only).
inline constexpr int NotRegularFile = -1;
// The reason of a write whose content could not be made (a picture that
// could not be encoded); nothing was written.
inline constexpr int ContentNotEncoded = -2;

struct FileResult {
    enum class Step { None, Open, Read, Write };

    Step Failed = Step::None;  // None: the operation succeeded
    int Error = 0;             // errno, or NotRegularFile
    std::string Path;

    static FileResult Failure(Step step, int error, std::string path)
    {
        return {step, error, std::move(path)};
    }
    explicit operator bool() const { return Failed == Step::None; }
};

// The reason alone, as the C library words it ("No such file or directory"),
// or "not a regular file".
std::string FileErrorReason(int error);

// The whole sentence in English, for programs without a window and for
// tests: "Cannot open PATH: reason", "Cannot read ...", "Cannot write ...",
// and "Cannot write a file without a name" for an empty path.
std::string FileResultText(const FileResult& result);

}  // namespace qire
