// What became of a file operation, as a value: nothing went wrong, or what
// was being done (open, read, write), the system's reason (errno) and the
// file's path. Readers and writers of every layer return it; whoever shows
// it (the window, qire-decode) writes the sentence.
#pragma once

#include <cstdint>
#include <string>

namespace qire {

// The reason of a path that exists but is not a regular file (a directory,
// fifo or device refused by a reader that reads regular files only).
inline constexpr int NotRegularFile = -1;
// The reason of a write whose content could not be made (a picture that
// could not be encoded); nothing was written.
inline constexpr int ContentNotEncoded = -2;
// The reason of a read stopped by a line longer than a reader takes (64 MiB
// for logs); Line says which.
inline constexpr int LineTooLong = -3;
// The reason of a read refused because the file looks like no text (NUL
// bytes without a byte-order mark; see qire/telemetry/text_transcoder.h).
inline constexpr int NotText = -4;
// The reason of a read stopped because its caller asked (a load cancelled by the user).
inline constexpr int Cancelled = -5;

struct FileResult {
    enum class Step { None, Open, Read, Write };

    Step Failed = Step::None;  // None: the operation succeeded
    int Error = 0;             // errno, or one of the reasons above
    std::string Path;
    std::int64_t Line = 0;     // LineTooLong: the line's number, from 1

    static FileResult Failure(Step step, int error, std::string path)
    {
        return {step, error, std::move(path)};
    }
    static FileResult LongLine(std::string path, std::int64_t line)
    {
        return {Step::Read, LineTooLong, std::move(path), line};
    }
    explicit operator bool() const { return Failed == Step::None; }
};

// The reason alone, as the C library words it ("No such file or directory"),
// or "not a regular file"; "line N is longer than 64 MiB" needs the line.
std::string FileErrorReason(int error, std::int64_t line = 0);

// The whole sentence in English, for programs without a window and for
// tests: "Cannot open 'PATH': reason" (the name quoted as QuotedName does),
// "Cannot read ...", "Cannot write ...",
// and "Cannot write a file without a name" for an empty path.
std::string FileResultText(const FileResult& result);

}  // namespace qire
