/*
 * Turns the argument list into an Options value in one pass from left to right, ending at the
 * first mistake, and holds the text for --help. ParseOptions tries each argument against a chain
 * of tests, and the helpers for options with a value share its loop index by reference. A helper
 * that takes its value from the next argument moves the index on, so the loop does not read that
 * value again as an option or a file. The rule that joins --pitch and --iq is checked after the
 * loop, when their order no longer matters.
 */
#include "qire/cli/options.h"

#include "qire/telemetry/utc_time.h"

#include <charconv>
#include <optional>

namespace qire::cli {
namespace {

// The match is exact and case-sensitive, so "CSV" and an empty name both give nullopt. The names
// are repeated in the error messages of ParseOptions and in HelpText; a new format has to be added
// there too.
std::optional<OutputFormat> FormatNamed(std::string_view name)
{
    if (name == "csv")
        return OutputFormat::Csv;
    if (name == "report")
        return OutputFormat::Report;
    if (name == "json")
        return OutputFormat::Json;
    if (name == "text")
        return OutputFormat::Text;
    return std::nullopt;
}

// "--NAME N" or "--NAME=N" with N a number in [low, high]. Named tells
// whether `arg` is that option; Value is empty when N is missing or wrong.
struct Pin {
    // False sends the caller on to its next test; true with an empty Value is a mistake to report.
    bool Named = false;
    std::optional<double> Value;
};

// Moves `i` on only for the two-argument form, "--NAME N"; with "--NAME=N" or another option it
// stays where it was.
Pin PinOption(std::string_view arg, std::span<const std::string_view> args, std::size_t& i, std::string_view name,
              double low, double high)
{
    Pin pin;
    std::string_view text;
    if (arg == name) {
        pin.Named = true;
        // The option is the last argument: Named without a Value lets the caller report it, and
        // args[i + 1] is not read past the end.
        if (i + 1 == args.size())
            return pin;
        // The next argument is taken whatever it looks like. That lets "--pitch -1500" work
        // although the value starts with a dash; "--pitch --iq" takes "--iq" as the number and
        // fails below.
        text = args[++i];
    } else if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
        pin.Named = true;
        // For "--wpm=20" the name has 5 characters, so the value starts at position 6: "20". The
        // test for '=' keeps a longer word such as "--wpmx" from matching.
        text = arg.substr(name.size() + 1);
    } else {
        return pin;
    }
    double value = 0;
    // from_chars reads a decimal point whatever the locale. That matters because main sets
    // LC_NUMERIC from the environment, which would change how strtod reads "12.5".
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text: "20x" parses as 20 but ends early and is refused.
    // Empty text and a leading plus sign are parse errors, and "nan" fails both range comparisons.
    if (error == std::errc() && end == text.data() + text.size() && value >= low && value <= high)
        pin.Value = value;
    return pin;
}

// "--NAME VALUE" or "--NAME=VALUE": whether `arg` is that option, and its
// value (empty when missing).
bool ValueOption(std::string_view arg, std::span<const std::string_view> args, std::size_t& i, std::string_view name,
                 std::string_view& value)
{
    // Cleared first, so that a missing value is empty and not what the caller had there.
    // "--archive" at the end and "--archive=" look the same to the caller.
    value = {};
    if (arg == name) {
        if (i + 1 < args.size())
            value = args[++i];
        return true;
    }
    if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
        value = arg.substr(name.size() + 1);
        return true;
    }
    return false;
}

}  // namespace

// When an option is repeated the last one counts, while files add up in order. After a mistake
// Value holds only what was read before it, so callers must look at Ok() first.
ParsedOptions ParseOptions(std::span<const std::string_view> args)
{
    ParsedOptions parsed;
    Options& options = parsed.Value;
    // Returns a copy of `parsed` with the message set, so that a mistake can end the parse in one
    // statement.
    auto fail = [&](std::string message) {
        parsed.Error = std::move(message);
        return parsed;
    };

    // Once set, every later argument is a file, even "--help" or a second "--".
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // "-" has to be tested before the option tests, or it would end as an unknown option. An
        // empty argument does not start with a dash and so counts as a file name.
        if (optionsEnded || arg == "-" || !arg.starts_with('-')) {
            options.Files.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            // Parsing goes on after --help, so "--help --nonsense" is still an error.
            options.Help = true;
        } else if (arg == "--version") {
            options.Version = true;
        } else if (arg == "--pasted") {
            options.Pasted = true;
        } else if (arg == "--audio") {
            options.Audio = true;
        } else if (arg == "--share") {
            options.Share = true;
        } else if (arg == "--iq") {
            options.IQ = true;
        } else if (const auto pin = PinOption(arg, args, i, "--pitch", -4000, 4000); pin.Named) {
            // Missing, malformed and out-of-range values share one message. The range tested here
            // is the wide one for --iq, since --iq may still follow.
            if (!pin.Value)
                return fail("option '--pitch' needs a tone in Hz: from 100 to 4000 (-4000 to 4000 with --iq)");
            options.PitchHz = pin.Value;
        } else if (const auto pin = PinOption(arg, args, i, "--wpm", 5, 60); pin.Named) {
            if (!pin.Value)
                return fail("option '--wpm' needs a speed in words per minute: from 5 to 60");
            options.Wpm = pin.Value;
        } else if (std::string_view value; ValueOption(arg, args, i, "--archive", value)) {
            if (value.empty())
                return fail("option '--archive' needs a file");
            options.Archive = std::string(value);
        } else if (std::string_view value; ValueOption(arg, args, i, "--start", value)) {
            // There is no test for an empty value as with --archive: a missing one reaches
            // ParseUtc as empty text, and an empty result is the error.
            options.Start = ParseUtc(value, true);
            if (!options.Start)
                return fail("option '--start' needs a UTC date and time such as 2026-12-01T10:22:33Z");
        } else if (arg == "--format" || arg.starts_with("--format=")) {
            // Not read through ValueOption, which cannot tell a missing argument from an empty
            // one. Here a final "--format" needs an argument, while "--format=" is the unknown
            // format ''.
            std::string_view name;
            if (arg == "--format") {
                if (i + 1 == args.size())
                    return fail("option '--format' needs an argument: csv, report, json or text");
                name = args[++i];
            } else {
                name = arg.substr(std::string_view("--format=").size());
            }
            const auto format = FormatNamed(name);
            if (!format)
                return fail("unknown format '" + std::string(name) + "': use csv, report, json or text");
            options.Format = *format;
        } else {
            // Near misses such as "--formats" end here too. A file whose name starts with a dash
            // needs "--" before it.
            return fail("unknown option '" + std::string(arg) + "'");
        }
    }
    // Without --iq a tone below 100 Hz is refused here: "--pitch -1500" alone fails, but with --iq
    // before or after it passes. The upper limit of 4000 is the same in both cases and was tested
    // in the loop.
    if (options.PitchHz && !options.IQ && *options.PitchHz < 100)
        return fail("option '--pitch' needs a tone in Hz: from 100 to 4000 (-4000 to 4000 with --iq)");
    return parsed;
}

std::string_view HelpText()
{
    // A raw string is printed as typed, line breaks and indentation included. A closing
    // parenthesis directly followed by a double quote would end it early.
    return R"(Usage: qire-decode [--format csv|report|json|text] [--pasted] [--audio] [--iq]
                   [--pitch HZ] [--wpm N] [--start TIME] [--archive DB] [--share]
                   [FILE...]
Decodes the telemetry frames of QIRE CW beacon text written down by a Morse
reader, or of recordings of the beacon. Reads each FILE in turn, or standard
input when no FILE is given or FILE is "-". Lines end at CR LF, CR or LF;
frame numbers start at 1 in each file. Every line that starts with the frame
marker once the callsign and keywords are gone is a frame: ok, incomplete
(wrong length) or garbled (a byte field that is not two hexadecimal digits).
A line may be at most 64 MiB long (with --pasted: the text between two
separators); a longer one ends its file with a message. Text is 8-bit (UTF-8
or any ASCII-based code page); a UTF-8 byte-order mark is skipped, and UTF-16
with a byte-order mark is read too. A file without a mark whose first 1024
bytes are more than a quarter NUL bytes is not text: it is refused with a
message.

Options:
  --format csv     (default) a header line, then one row per frame: file,
                   frame, status, text, the twelve channel values with "."
                   as decimal point (empty for frames not decoded), and where
                   a frame from a recording was heard (see --audio). UTF-8
                   (bytes of a text or file name that are not UTF-8 become
                   U+FFFD, as in JSON), RFC 4180 quoting, every row ended by
                   CR LF.
  --format report  the frame report of each frame in turn, lines ended by
                   CR LF, with the locale's decimal separator (LC_NUMERIC).
                   With more than one FILE, a line "==> 'FILE' <==" comes
                   before the reports of each (after an empty line but for
                   the first).
  --format json    JSON Lines, one object per frame ended by LF, with the
                   keys file, frame, status, text, values (channel name to
                   number, null when not decoded), satellite_status and
                   fet_status (flag name to text, null when not decoded),
                   then start_s, end_s, pitch_hz, wpm, snr_db and utc.
  --format text    the Morse text the frames come from: decoded from a
                   recording (with the Morse sent between or without
                   frames), or a text input as it is.
  --pasted         treat the input as pasted text: every "HI HI" and "HIHI"
                   separates frames, also within a line.
  --audio          every FILE is a recording. Without it, a recording (WAV,
                   FLAC, OGG Vorbis or Opus, MP3...) is recognised by its
                   content. A recording is decoded from its Morse audio, as
                   pasted text; its frames carry where they were heard: the
                   CSV columns start_s, end_s (seconds from the start of the
                   recording), pitch_hz, wpm and snr_db (dB in 2500 Hz), and
                   the same keys in JSON (empty or null for text).
                   The last column, utc, is when the frame's last sign was
                   heard (ISO 8601 with milliseconds and Z): the
                   recording's start from its metadata (WAV bext, a DATE or
                   creation-time tag), else from a date and time in its
                   name (..._2026-12-01T10-22-33..., 20261201_102233), else
                   --start, plus the frame's end_s. Unknown, it is empty
                   (null in JSON) and one line on standard error says why.
                   Frames of a text have no time.
  --archive DB     keep every frame also in the archive DB (an SQLite file,
                   made when missing; the window's is
                   ~/.local/share/qire/archive.sqlite): time, source (the file's name),
                   status, fields, pitch, speed and SNR. A frame the archive
                   has already (the same recording again, or a log of the
                   same pass) is kept once. A line on standard error says
                   how many were added.
  --share          share the frames by SiDS as the window does, from the
                   settings in ~/.config/qire/qire.conf (group [sharing]):
                   every "ok" frame with a time (and every partial one
                   with partial=true there) is queued in the archive
                   (--archive, else the window's), and the queue is sent;
                   what cannot be sent now waits there for the next run.
                   Nothing is sent while sharing is off there.
  --start TIME     when recordings without a time of their own started, in
                   UTC: 2026-12-01T10:22:33Z (or with an offset, +01:00).
  --iq             a two-channel recording is I/Q (complex baseband, as SDR
                   programs record): the tone is searched over its band.
  --pitch HZ       the beacon's tone, instead of searching 200 to 2500 Hz.
  --wpm N          its speed in words per minute, instead of measuring it.
  -h, --help       print this help and exit.
  --version        print the version and exit.
  --               end of options: every later argument is a file.

File names in messages are quoted as a shell would read them back.

Exit status: 0 on success; 1 when a file cannot be read, is not text or holds
a line over the limit (the other files are still decoded) or the output cannot be
written; 2 on bad usage.
)";
}

}  // namespace qire::cli
