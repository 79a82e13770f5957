// The whole of a qire-decode run: options, then each input streamed through
// the frame builder into the chosen output format.
#pragma once

#include "qire/cli/byte_stream.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qire::cli {

inline constexpr int ExitOk = 0;
inline constexpr int ExitFailure = 1;  // a file could not be read, or the output not written
inline constexpr int ExitUsage = 2;

struct Streams {
    ByteSource& StandardInput;
    ByteSink& Output;
    ByteSink& Error;
};

struct RunSettings {
    std::string DecimalSeparator = ".";  // for --format report: the locale's
    std::size_t ChunkSize = 64 * 1024;   // bytes read from an input at a time
    std::size_t OutputBufferSize = 64 * 1024;  // output is handed on once this much is waiting
    bool ShowProgress = false;  // a progress line for long recordings (standard error is a terminal)
    // --share: queues the frames `frameIds` of the archive at `archivePath`
    // and sends the queue, saying what it did on `error`; returns the exit
    // status. Empty in a build without sharing.
    std::function<int(const std::string& archivePath, const std::vector<std::int64_t>& frameIds, ByteSink& error)>
        Share;
};

// The window's archive: $XDG_DATA_HOME/qire/archive.sqlite, else under
// ~/.local/share.
std::string WindowArchivePath();

// Runs qire-decode with the arguments after the program name and returns the
// exit status. Memory stays bounded by the chunk size, the output buffer and
// the longest input line (at most LongestLine), whatever the size of the
// inputs.
int RunDecoder(std::span<const std::string_view> args, const Streams& streams, const RunSettings& settings = {});

}  // namespace qire::cli
