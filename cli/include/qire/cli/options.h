// The command line of qire-decode:
//   qire-decode [--format csv|report|json|text] [--pasted] [--audio] [--iq]
//               [--pitch HZ] [--wpm N] [--start TIME] [--archive DB] [--share] [FILE...]
//   qire-decode -h|--help|--version
#pragma once

#include "qire/telemetry/utc_time.h"
#include "qire/output/frame_writer.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qire::cli {

struct Options {
    OutputFormat Format = OutputFormat::Csv;
    bool Pasted = false;   // "HI HI" and "HIHI" separate frames, also within a line
    bool Audio = false;    // every file is a recording (else recognised by its content)
    bool IQ = false;       // a two-channel recording is complex baseband
    std::optional<double> PitchHz;  // the beacon's tone, when the user knows it
    std::optional<double> Wpm;      // its speed
    std::optional<UtcMs> Start;     // when recordings without a time of their own started
    std::optional<std::string> Archive;  // the archive every frame also goes to
    bool Share = false;             // share the frames by SiDS, as the user's settings say
    bool Help = false;
    bool Version = false;
    std::vector<std::string> Files;  // empty: standard input; "-" is standard input too
};

struct ParsedOptions {
    Options Value;
    std::string Error;  // what is wrong with the command line; empty when nothing is

    bool Ok() const { return Error.empty(); }
};

// Parses the arguments after the program name. "--format X" and
// "--format=X" are both accepted; "--" ends the options; "-" is a file.
ParsedOptions ParseOptions(std::span<const std::string_view> args);

// The text that --help prints.
std::string_view HelpText();

}  // namespace qire::cli
