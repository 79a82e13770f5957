// The whole of a qire-decode run: options, then each input streamed through
// the frame builder into the chosen output format.
#pragma once

#include "qire/cli/byte_stream.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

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
};

// Runs qire-decode with the arguments after the program name and returns the
// exit status. Memory stays bounded by the chunk size, the output buffer and
// the longest input line (at most LongestLine), whatever the size of the
// inputs.
int RunDecoder(std::span<const std::string_view> args, const Streams& streams, const RunSettings& settings = {});

}  // namespace qire::cli
