// qire-decode end to end, run in-process: the sample log in each format,
// exit statuses, standard input, pasted text, chunked reading, CSV quoting
// and JSON escaping; recordings decoded from their Morse.
#include "qire/archive/archive.h"
#include "qire/audio/recording_reader.h"
#include "qire/cli/decode_run.h"
#include "qire/telemetry/utc_time.h"
#include "qire/morse/sign_frames.h"
#include "qire/output/csv_writer.h"
#include "qire/synth/beacon_synth.h"
#include "qire/synth/recording_writer.h"
#include "qire/test/example_report.h"
#include "qire/test/files.h"
#include "qire/test/temp_dir_fixture.h"
#include "qire/test/text_bytes.h"
#include "qire/test/wav_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace qire::cli {
namespace {

namespace fs = std::filesystem;
using test::kExampleReport;
using test::ReadFile;
using test::Utf16;
using test::WavFormat;
using test::WavHeader;

// Adjacent literals are joined at compile time, so QIRE_SAMPLES_DIR must be a string literal. The
// path is also pasted unquoted and unescaped into the expected CSV rows and JSON objects below, so
// the tests need a samples directory whose path has no comma, quote or backslash.
const std::string kSample = QIRE_SAMPLES_DIR "/pass-2026-11-30.log";
// Counts the frames that get a number, including those not decoded: frames 9, 23 and 31 are
// garbled or incomplete and still take their places. The tests below index rows by these numbers,
// so a line with the marker added to the log shifts them.
constexpr int kSampleFrames = 31;

// Twenty-three columns: 0 to 3 say which frame it is, 4 to 15 are the twelve channels, and 16 to
// 22 are start_s, end_s, pitch_hz, wpm, snr_db, confidence and utc. The later tests use these
// indexes as plain numbers. A frame without values from a text has the nineteen columns after its
// text empty, hence the nineteen commas that end many expected rows.
constexpr std::string_view kCsvHeader =
    "file,frame,status,text,DTMF Command,3.3 Volts [V],5 Volts [V],Battery Voltage [V],Main Bus Voltage [V],"
    "Satellite Status,Temp Comm Board [\u00B0C],Temp Battery [\u00B0C],Battery Current [mA],"
    "144 MHz S-Meter [dBm],1.2 GHz S-Meter [dBm],FET Status,start_s,end_s,pitch_hz,wpm,snr_db,confidence,utc\r\n";

// Standard input made from a string. The cap on what one read returns lets a test imitate a pipe
// that hands over a few bytes at a time; by default a read is limited by the caller's buffer and
// the text left.
class StringSource final : public ByteSource {
public:
    explicit StringSource(std::string text, std::size_t largestRead = SIZE_MAX)
        : text_(std::move(text)), largestRead_(largestRead)
    {
    }

    ReadResult Read(char* buffer, std::size_t size) override
    {
        // The text left is never negative because at_ grows by no more than n, so the unsigned
        // subtraction cannot wrap. Once the text is used up n is 0, and that empty read is what
        // ends the input.
        const std::size_t n = std::min({size, largestRead_, text_.size() - at_});
        text_.copy(buffer, n, at_);
        at_ += n;
        return {n, 0};
    }

private:
    std::string text_;
    std::size_t largestRead_;
    std::size_t at_ = 0;
};

// Collects what the decoder writes. With failWith set to an errno value such as ENOSPC, each write
// is refused with that number and nothing is added to the text, as on a full disk.
class StringSink final : public ByteSink {
public:
    int Write(std::string_view bytes) override
    {
        // Tested before the append, so a refused write leaves no bytes behind that a test could
        // take for output.
        if (failWith != 0)
            return failWith;
        text += bytes;
        return 0;
    }

    std::string text;
    int failWith = 0;
};

// What one run leaves behind: its exit status, and the bytes of standard output and standard error
// kept apart so that a test can require either one to be empty.
struct RunResult {
    int status;
    std::string out;
    std::string err;
};

// Runs the decoder in this process with strings in place of the three standard streams. Tests that
// need another source or sink, or a failing one, call RunDecoder directly instead.
RunResult RunCli(const std::vector<std::string>& args, std::string standardInput = "", const RunSettings& settings = {})
{
    // The views point into the strings of args, which the caller keeps alive until RunCli returns,
    // so they stay valid for the whole run.
    const std::vector<std::string_view> views(args.begin(), args.end());
    StringSource input(std::move(standardInput));
    StringSink out;
    StringSink err;
    const int status = RunDecoder(views, {input, out, err}, settings);
    return {status, out.text, err.text};
}

// Splits at `end`, dropping the empty piece after the last one.
std::vector<std::string> Split(std::string_view text, std::string_view end)
{
    // Empty pieces in the middle are kept, and a text without a final separator still yields its
    // last piece. With CR LF as the separator, "a", CR LF, CR LF, "b", CR LF gives "a", "" and
    // "b"; an empty text gives no pieces. Line counts of reports rely on the empty lines being
    // kept.
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t next = text.find(end, at);
        if (next == std::string_view::npos)
            next = text.size();
        pieces.emplace_back(text.substr(at, next - at));
        // When no separator was found, next is the text's size, so this step moves at past the end
        // and the loop stops.
        at = next + end.size();
    }
    return pieces;
}

// The CSV row (without its CR LF) of frame `frame` of the first file.
std::string CsvRow(const std::string& csv, int frame)
{
    // Row 0 is the header, so frame n of the first file stands at index n. A frame that does not
    // exist gives an empty string, which the tests use to show that no further row was written.
    const auto rows = Split(csv, "\r\n");
    return static_cast<std::size_t>(frame) < rows.size() ? rows[static_cast<std::size_t>(frame)] : "";
}

// For each run of rows of one file: the file column and the number of rows.
// Frame numbers must count 1, 2, 3... within each run.
std::vector<std::pair<std::string, int>> FileRuns(const std::string& csv)
{
    // Rebuilds which files were decoded, and how far, from the rows alone. A frame numbered 1
    // opens a new run, so the same file given twice gives two runs. The file column is cut at its
    // first comma, so this works for names that need no CSV quoting.
    std::vector<std::pair<std::string, int>> runs;
    const auto rows = Split(csv, "\r\n");
    // Starts at 1 to pass over the header row.
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const std::size_t fileEnd = rows[r].find(',');
        const std::size_t frameEnd = rows[r].find(',', fileEnd + 1);
        const std::string file = rows[r].substr(0, fileEnd);
        const int frame = std::stoi(rows[r].substr(fileEnd + 1, frameEnd - fileEnd - 1));
        if (frame == 1)
            runs.emplace_back(file, 0);
        // The next row must belong to the run now open and be numbered one higher than the row
        // before. After frame 4 of a file, frame 6 or a frame 5 of another file is a failure. The
        // emptiness test has to come first, since back() on an empty vector is undefined; it
        // catches a first row not numbered 1.
        if (runs.empty() || runs.back().first != file || frame != runs.back().second + 1) {
            ADD_FAILURE() << "row out of sequence: " << rows[r];
            return runs;
        }
        // The number of the last row doubles as the count of rows, because the check above let no
        // number be skipped.
        runs.back().second = frame;
    }
    return runs;
}

// Strict check of a whole text. Each turn of the loop takes one character: its first byte gives
// the length, the following bytes must be continuation bytes, and the second byte has tighter
// limits after some leads.
bool IsValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        const unsigned char lead = b(i);
        // The length a lead byte announces. 0 marks bytes that cannot begin a character: the
        // continuation bytes 80 to BF, C0 and C1, which could only begin overlong forms, and F5 to
        // FF, which lie beyond Unicode's range.
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                           : lead >= 0xF0 && lead <= 0xF4   ? 4
                                                                            : 0;
        // A sequence cut off by the end of the text is refused here, before its continuation bytes
        // are read.
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((b(i + k) & 0xC0) != 0x80)
                return false;
        }
        const unsigned second = b(i + 1);
        // Four leads allow a narrower second byte. Below A0 after E0 and below 90 after F0 are
        // overlong forms, above 9F after ED are surrogates, and above 8F after F4 lies past
        // U+10FFFF. So ED A0 80, which would be the surrogate U+D800, is refused although its
        // bytes have the right pattern.
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
            (lead == 0xF4 && second > 0x8F))
            return false;
        i += length;
    }
    return true;
}

// A strict JSON reader that only says whether `text` is one JSON value.
class JsonChecker {
public:
    // The checks run in this order: the bytes are valid UTF-8, one value can be read, and nothing
    // but blanks is left. The last one refuses a second object or stray bytes after the first
    // value. Checking UTF-8 up front lets String pass bytes from 80 up without looking at them.
    static bool IsValid(std::string_view text)
    {
        JsonChecker checker{text};
        return IsValidUtf8(text) && checker.Value() && (checker.Blanks(), checker.at_ == text.size());
    }

private:
    explicit JsonChecker(std::string_view text) : text_(text) {}

    // Gives NUL at the end of the text, so the reading methods can look ahead without testing the
    // bounds. No JSON token begins with NUL, so running out of text fails like any wrong
    // character.
    char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    // Moves on only when the character matches; after a refusal the position is unchanged, so the
    // caller can try another one.
    bool Take(char c) { return Peek() == c && (++at_, true); }
    void Blanks()
    {
        while (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')
            ++at_;
    }
    // Compares the word alone, not what follows it. Something like "truex" is refused later, when
    // the caller finds an "x" where a comma, a closing bracket or the end should be.
    bool Literal(std::string_view word)
    {
        if (text_.substr(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }
    // Takes as many digits as there are and tells whether there was at least one, which JSON needs
    // before the point, after it and in the exponent.
    bool Digits()
    {
        const std::size_t start = at_;
        while (Peek() >= '0' && Peek() <= '9')
            ++at_;
        return at_ > start;
    }
    bool Number()
    {
        Take('-');
        // A leading 0 must stand alone, so it is taken without any digits after it. For "012" the
        // reader stops before "12", and the caller then refuses what is left.
        if (!Take('0') && !Digits())
            return false;
        if (Take('.') && !Digits())
            return false;
        if (Take('e') || Take('E')) {
            // The exponent's sign is optional and may be plus or minus, but not both; digits must
            // follow in either case.
            if (!Take('+'))
                Take('-');
            return Digits();
        }
        return true;
    }
    bool String()
    {
        if (!Take('"'))
            return false;
        for (;;) {
            const auto c = static_cast<unsigned char>(Peek());
            // Refuses the end of the text before a closing quote, and control characters below
            // 0x20 that were not escaped. The writer must therefore escape such bytes for its
            // lines to pass.
            if (at_ >= text_.size() || c < 0x20)
                return false;
            ++at_;
            if (c == '"')
                return true;
            if (c != '\\')
                continue;
            const char escaped = Peek();
            ++at_;
            if (escaped == 'u') {
                for (int k = 0; k < 4; ++k, ++at_) {
                    if (!std::isxdigit(static_cast<unsigned char>(Peek())))
                        return false;
                }
            } else if (std::string_view("\"\\/bfnrt").find(escaped) == std::string_view::npos) {
                return false;
            }
        }
    }
    // The common form of objects and arrays: nothing, or members with commas between them, then
    // the closing character. After a comma the loop demands another member, so "[1,]" fails
    // because Value finds "]" where a number should begin.
    template <typename Member>
    bool List(char close, Member member)
    {
        Blanks();
        if (Take(close))
            return true;
        do {
            Blanks();
            if (!member())
                return false;
            Blanks();
        } while (Take(','));
        return Take(close);
    }
    // Looks at one character to choose what to read, and calls itself through List for nested
    // values. Whatever begins like no other value goes to Number, which refuses it unless it
    // starts with a minus or a digit.
    bool Value()
    {
        Blanks();
        switch (Peek()) {
        case '{':
            ++at_;
            // One member of an object: a string as its name, a colon with blanks allowed before
            // it, then a value. Value skips the blanks after the colon itself.
            return List('}', [this] { return String() && (Blanks(), Take(':')) && Value(); });
        case '[':
            ++at_;
            return List(']', [this] { return Value(); });
        case '"':
            return String();
        case 't':
            return Literal("true");
        case 'f':
            return Literal("false");
        case 'n':
            return Literal("null");
        default:
            return Number();
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// ---------------------------------------------------------------- sample log

TEST(CliSampleCsv, HeaderThenOneRowPerMarkerLineNumberedFromOne)
{
    // The whole log in one run: success, nothing on standard error, the exact header, and rows
    // that count from 1 to 31 without a gap. The tests of single rows below can then rely on the
    // numbering.
    const RunResult r = RunCli({kSample});
    EXPECT_EQ(r.status, ExitOk);
    EXPECT_EQ(r.err, "");
    ASSERT_TRUE(r.out.starts_with(kCsvHeader));
    EXPECT_EQ(FileRuns(r.out), (std::vector<std::pair<std::string, int>>{{kSample, kSampleFrames}}));
}

// One frame of the sample log with what must be written for it. The CSV and the JSON tests share
// this type; the file column is put in front by the test, since it depends on where the samples
// lie.
struct RowCase {
    const char* name;
    int frame;
    std::string expected;  // the row after "file,"

    // GoogleTest finds this through argument-dependent lookup and prints the case's name in its
    // messages, instead of a dump of the object's bytes. The other case types below do the same.
    friend void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }
};

class CliSampleCsvRow : public testing::TestWithParam<RowCase> {};

TEST_P(CliSampleCsvRow, RowOfFrame)
{
    const RunResult r = RunCli({kSample});
    EXPECT_EQ(CsvRow(r.out, GetParam().frame), kSample + "," + GetParam().expected);
}

// The values show the calibration at full precision. Byte 89 is 137, and 137 x 0.0241568 =
// 3.3094816 V; byte CF is 207 and gives 5.0004576 V. Decoded and partial frames have their text
// spaced by fields, the others their signs run together. In frame 28 the field "5?" leaves its
// column empty while its neighbours keep their values. In frame 15 the data byte DE must not be
// taken for the word "DE" that opens a transmission.
const RowCase kSampleRows[] = {
    {"DecodedWithCalibratedDecimals", 2,
     "2,ok,QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2,0,3.3094816,5.0004576,4.1791264,5.254104,72,"
     "19.12448,21.057024,349.156,-107.82256,-113.20072,226,,,,,,,"},
    {"DeByteInDataIsKept", 15,
     "15,ok,QIRE 89 CF AC 91 49 2F 2E A4 6E DE E2,0,3.3094816,5.0004576,4.1549696,5.254104,73,22.989568,"
     "21.057024,392.8024,-83.94352,-104.170888,226,,,,,,,"},
    {"GarbledByUnreadSignT", 9, "9,garbled,QIRE89CFAD91482T2EA166D4E2,,,,,,,,,,,,,,,,,,,"},
    {"PartialByUnreadSignQuestionMark", 28,
     "28,partial,QIRE 89 D0 AB 91 48 31 2F 9F 5? BD E2,0,3.3094816,5.0246144,4.1308128,5.254104,72,26.854656,"
     "22.989568,338.2444,,-111.265756,226,,,,,,,"},
    {"IncompleteSignalDropped", 23, "23,incomplete,QIRE89D0AC904830,,,,,,,,,,,,,,,,,,,"},
    {"IncompleteLastLine", 31, "31,incomplete,QIRE89CFA,,,,,,,,,,,,,,,,,,,"},
};

// The case's name becomes part of the test's name, so it must be unique within the suite and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Frames, CliSampleCsvRow, testing::ValuesIn(kSampleRows),
                         [](const auto& info) { return std::string(info.param.name); });

class CliSampleJsonLine : public testing::TestWithParam<RowCase> {};

TEST_P(CliSampleJsonLine, ObjectOfFrame)
{
    const RunResult r = RunCli({"--format", "json", kSample});
    const auto lines = Split(r.out, "\n");
    // Stops the test before the index below could run past the lines, if the output is shorter
    // than expected.
    ASSERT_GE(lines.size(), static_cast<std::size_t>(GetParam().frame));
    // JSON output has no header line, so frame n is at index n - 1, one less than its row in the
    // CSV.
    EXPECT_EQ(lines[static_cast<std::size_t>(GetParam().frame - 1)],
              "{\"file\":\"" + kSample + "\"," + GetParam().expected);
}

const RowCase kSampleObjects[] = {
    {"DecodedWithFlags", 2,
     R"j("frame":2,"status":"ok","text":"QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2",)j"
     R"j("values":{"DTMF Command":0,"3.3 Volts [V]":3.3094816,"5 Volts [V]":5.0004576,)j"
     R"j("Battery Voltage [V]":4.1791264,"Main Bus Voltage [V]":5.254104,"Satellite Status":72,)j"
     "\"Temp Comm Board [\u00B0C]\":19.12448,\"Temp Battery [\u00B0C]\":21.057024,"
     R"j("Battery Current [mA]":349.156,"144 MHz S-Meter [dBm]":-107.82256,"1.2 GHz S-Meter [dBm]":-113.20072,)j"
     R"j("FET Status":226},)j"
     R"j("satellite_status":{"Satellite Mode":"FLIGHT","USB Enable":"ENABLED","RX Mutual Monitor":"DISABLED",)j"
     R"j("TX Mutual Monitor":"DISABLED","Antenna Deployment":"DEPLOYED","DTMF Permission":"DISABLED",)j"
     R"j("Digipeater Mode":"DIGI OFF","Mailbox":false},)j"
     R"j("fet_status":{"APD3.3A":"ON","APD3.3B":"ON","APD Main":"ON","DAQ":"OFF","PDA":"OFF",)j"
     R"j("TH-59 (1.2 GHz Up)":"OFF","CW (430MHz Beacon)":"ON","DJ-C5 (430MHz FM)":"OFF"},)j"
     R"j("start_s":null,"end_s":null,"pitch_hz":null,"wpm":null,"snr_db":null,"confidence":null,"utc":null})j"},
    {"GarbledHasNullValuesAndFlags", 9,
     R"j("frame":9,"status":"garbled","text":"QIRE89CFAD91482T2EA166D4E2",)j"
     R"j("values":{"DTMF Command":null,"3.3 Volts [V]":null,"5 Volts [V]":null,"Battery Voltage [V]":null,)j"
     R"j("Main Bus Voltage [V]":null,"Satellite Status":null,)j"
     "\"Temp Comm Board [\u00B0C]\":null,\"Temp Battery [\u00B0C]\":null,"
     R"j("Battery Current [mA]":null,"144 MHz S-Meter [dBm]":null,"1.2 GHz S-Meter [dBm]":null,)j"
     R"j("FET Status":null},"satellite_status":null,"fet_status":null,)j"
     R"j("start_s":null,"end_s":null,"pitch_hz":null,"wpm":null,"snr_db":null,"confidence":null,"utc":null})j"},
};

INSTANTIATE_TEST_SUITE_P(Frames, CliSampleJsonLine, testing::ValuesIn(kSampleObjects),
                         [](const auto& info) { return std::string(info.param.name); });

// Complements the exact comparisons above: the lines of all 31 frames, whatever their state, must
// parse as JSON. It also gives the format as one argument with an equals sign, while the test
// above uses two.
TEST(CliSampleJson, EveryLineIsOneValidObject)
{
    const RunResult r = RunCli({"--format=json", kSample});
    EXPECT_EQ(r.status, ExitOk);
    ASSERT_TRUE(r.out.ends_with("}\n"));
    const auto lines = Split(r.out, "\n");
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(kSampleFrames));
    for (const std::string& line : lines)
        EXPECT_TRUE(JsonChecker::IsValid(line)) << line;
}

// Four lines give three frames, because the CQ line has no marker and takes no number. The first
// is written as its full report. "2T" is not a hexadecimal byte, so the next frame is garbled; the
// last has six fields of eleven and is incomplete. Each of these two gets a single line with its
// signs run together.
TEST(CliReport, EachFrameAsItsReportFileWouldHoldIt)
{
    const RunResult r = RunCli({"--format", "report"},
                            "DE QX0TLM QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2 HIHI\r\n"
                            "CQ CQ DE QX0TLM K\r\n"
                            "DE QX0TLM QIRE 89 CF AD 91 48 2T 2E A1 66 D4 E2\r\n"
                            "DE QX0TLM QIRE 89 D0 AC 90 48 30\r\n");
    EXPECT_EQ(r.status, ExitOk);
    EXPECT_EQ(r.out, std::string(kExampleReport) +
                         "Frame 2 is garbled: QIRE89CFAD91482T2EA166D4E2\r\n"
                         "Frame 3 is incomplete: QIRE89D0AC904830\r\n");
}

TEST(CliReport, UsesTheGivenDecimalSeparator)
{
    // The separator comes in through the run's settings, so the test does not depend on the locale
    // of the machine it runs on.
    RunSettings settings;
    settings.DecimalSeparator = ",";
    const RunResult r = RunCli({"--format", "report"}, "QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2", settings);
    // Only the values change: "3.3 Volts" and "APD3.3A" keep their points.
    const std::string expected =
        std::regex_replace(std::string(kExampleReport), std::regex(R"((: -?[0-9]+)\.([0-9]{2} ))"), "$1,$2");
    // Makes sure that the replacement really changed the expected text. If its pattern matched
    // nothing, the comparison below would be made with the point still in place.
    EXPECT_NE(expected.find("3.3 Volts          : 3,31 V\r\n"), std::string::npos);
    EXPECT_EQ(r.out, expected);
}

// Several files: a line names each before its reports (an empty line before
// each but the first); a file that cannot be opened gets no line; one file
// alone stays exactly its reports (the tests above).
TEST(CliReport, SeveralFilesEachNamedBeforeItsReports)
{
    // A run of the log alone supplies the expected middle part, so the test shows that naming the
    // files adds lines around the reports and changes nothing within them. The missing file stands
    // between the two others to show that neither the empty line nor the name is written for it.
    const std::string sampleReports = RunCli({"--format", "report", kSample}).out;
    const std::string missing = "/nonexistent/pass 2.log";
    const RunResult r = RunCli({"--format", "report", kSample, missing, "-"}, "QIRE 01 02\r\n");
    EXPECT_EQ(r.status, ExitFailure);
    EXPECT_EQ(r.out, "==> '" + kSample + "' <==\r\n" + sampleReports +
                         "\r\n==> standard input <==\r\nFrame 1 is incomplete: QIRE0102\r\n");
    EXPECT_EQ(r.err, "qire-decode: '" + missing + "': No such file or directory\n");
}

TEST(CliReport, SampleLogHasAReportPerFrame)
{
    const RunResult r = RunCli({"--format", "report", kSample});
    EXPECT_EQ(r.status, ExitOk);
    EXPECT_TRUE(r.out.starts_with("DTMF Command       : 0.00 \r\n3.3 Volts          : 3.31 V\r\n"));
    EXPECT_NE(r.out.find("\r\n\r\n" + std::string(kExampleReport)), std::string::npos);
    const auto lines = Split(r.out, "\r\n");
    // Gathers the one-line entries, so that the rest of the output can be counted as full reports.
    std::vector<std::string> notDecoded;
    for (const std::string& line : lines) {
        if (line.starts_with("Frame "))
            notDecoded.push_back(line);
    }
    EXPECT_EQ(notDecoded, (std::vector<std::string>{"Frame 9 is garbled: QIRE89CFAD91482T2EA166D4E2",
                                                    "Frame 23 is incomplete: QIRE89D0AC904830",
                                                    "Frame 31 is incomplete: QIRE89CFA"}));
    // A frame not decoded takes one line and any other frame 22, empty lines included: 3 + 22 x
    // (31 - 3) = 619. A partial frame counts as a full report.
    EXPECT_EQ(lines.size(), notDecoded.size() + 22 * (kSampleFrames - notDecoded.size()));
    // Frame 28 is partial: its 144 MHz S-meter field is "5?".
    EXPECT_NE(r.out.find("Battery Current    : 338.24 mA\r\n144 MHz S-Meter    : ? dBm\r\n"), std::string::npos);
}

// ------------------------------------------------------ exit status, inputs

class CliFiles : public test::TempDirTest {
protected:
    // A directory for each test, with helpers for the files in it. Write returns the full path, so
    // its result can be used directly as an argument and as the expected file column.
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Write(const std::string& name, std::string_view text) const
    {
        test::WriteFile(Path(name), text);
        return Path(name);
    }
};

using Runs = std::vector<std::pair<std::string, int>>;

// The log is given before and after the missing file. Two full runs show that the failure neither
// stopped the files after it nor upset the numbering, though the exit status still reports it.
TEST_F(CliFiles, MissingFileAmongReadableOnesIsReportedAndTheOthersDecoded)
{
    const std::string missing = Path("missing.log");
    const RunResult r = RunCli({kSample, missing, kSample});
    EXPECT_EQ(r.status, ExitFailure);
    EXPECT_EQ(r.err, "qire-decode: '" + missing + "': No such file or directory\n");
    EXPECT_EQ(FileRuns(r.out), (Runs{{kSample, kSampleFrames}, {kSample, kSampleFrames}}));
}

TEST_F(CliFiles, LogLineWithATimeGivesItsFrameThatTime)
{
    const std::string log = Write("timed.log", "2026-12-01 10:22:33 DE QX0TLM QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2\r\n"
                                               "DE QX0TLM QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E3\r\n");
    const RunResult r = RunCli({"--format", "csv", log});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    EXPECT_NE(r.out.find(",1,ok,QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(",2026-12-01T10:22:33.000Z\r\n"), std::string::npos) << r.out;
    // The line without a time: an empty utc, the row's last column.
    EXPECT_NE(r.out.find("QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E3,"), std::string::npos) << r.out;
    // The frame without a time is the last row, so a comma right before the final line end means
    // that its utc column is empty. It must not inherit the time of the line before it.
    EXPECT_TRUE(r.out.ends_with(",\r\n")) << r.out;
    EXPECT_EQ(r.err, "");
}

// A directory is given where a file is expected. The system's own reason appears in the message,
// and the next file must still be decoded from frame 1.
TEST_F(CliFiles, UnreadableDirectoryIsReportedAndTheNextFileDecoded)
{
    const RunResult r = RunCli({dir_.string(), kSample});
    EXPECT_EQ(r.status, ExitFailure);
    EXPECT_EQ(r.err, "qire-decode: '" + dir_.string() + "': Is a directory\n");
    EXPECT_EQ(FileRuns(r.out), (Runs{{kSample, kSampleFrames}}));
}

// A script's process substitution, <(...), hands over a fifo: it is read
// like a file, as the writer writes it. (A fifo that no one ever opens for
// writing waits for a writer, as with any program that reads files.)
TEST_F(CliFiles, FifoIsReadAsItsWriterWritesIt)
{
    const std::string fifo = Path("pass.fifo");
    // A fatal assertion, made before the thread starts: leaving the test later with a thread not
    // yet joined would end the whole test program.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a fifo for writing waits until someone opens it for reading. The writer therefore
    // needs its own thread; in this one it would wait for a reader that never comes.
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << ReadFile(kSample); });
    const RunResult r = RunCli({fifo, kSample});
    writer.join();
    EXPECT_EQ(r.status, ExitOk);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(FileRuns(r.out), (Runs{{fifo, kSampleFrames}, {kSample, kSampleFrames}}));
}

// Binary and NUL bytes are text like any other: lines without the marker are
// passed over, a NUL in place of a sign garbles its frame, and each output
// format stays well formed.
TEST_F(CliFiles, BinaryFileWithNulBytes)
{
    // The 256 byte values in order include CR and LF, so the junk breaks up into several lines,
    // and the letters of the marker do not follow each other in it. The whole file holds 7 NUL
    // bytes in 597, far below the quarter at which a file is taken for no text.
    std::string junk;
    for (int b = 0; b < 256; ++b)
        junk += static_cast<char>(b);
    // The length is given because a string made from a plain literal would end at the NUL: 4
    // letters and eleven times a blank with two signs make 37.
    const std::string nulForSign("QIRE 89 CF AD 91 48 2\0 2E A0 50 B4 E2", 37);
    const std::string log = Write("binary.log", junk + "\n" + nulForSign + "\r\n" + std::string(4, '\0') + "\r\n" +
                                                    "QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2\r\n" + junk);
    const RunResult csv = RunCli({log});
    EXPECT_EQ(csv.status, ExitOk);
    // The expected text is the marker and 22 signs, 26 characters with the NUL among them. The
    // literal is split after \0 because the digit 2 that follows would otherwise be read as part
    // of the octal escape.
    EXPECT_EQ(CsvRow(csv.out, 1),
              log + ",1,garbled," + std::string("QIRE89CFAD91482\0" "2EA050B4E2", 26) + ",,,,,,,,,,,,,,,,,,,");
    EXPECT_TRUE(
        CsvRow(csv.out, 2).starts_with(log + ",2,ok,QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2,0,3.3094816,"));
    EXPECT_EQ(CsvRow(csv.out, 3), "");

    const RunResult json = RunCli({"--format", "json", log});
    const auto lines = Split(json.out, "\n");
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines)
        EXPECT_TRUE(JsonChecker::IsValid(line)) << line;
}

// A line without end is held until it ends: one row for the whole of it.
TEST_F(CliFiles, MegabyteLineWithoutLineBreakIsOneRow)
{
    // Each repetition is 53 characters long, so the line comes to 1,325,000 bytes. It is not
    // pasted text, so the further markers in the line begin no new frames.
    std::string line;
    for (int i = 0; i < 25000; ++i)
        line += "DE QX0TLM QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2 HIHI ";
    const RunResult r = RunCli({Write("endless.log", line)});
    EXPECT_EQ(r.status, ExitOk);
    const std::string row = CsvRow(r.out, 1);
    EXPECT_TRUE(row.starts_with(Path("endless.log") + ",1,incomplete,QIRE89CFAD91482D2EA050B4E2QIRE89CFAD"));
    // From each repetition the marker and its 22 digits remain, 26 characters; the blanks, the
    // call and the closing HIHI are gone. The 19 are the commas of the empty columns. An exact
    // length shows that nothing was cut, without holding the whole expected row.
    EXPECT_EQ(row.size(), Path("endless.log").size() + std::string_view(",1,incomplete,").size() + 25000 * 26 + 19);
    EXPECT_EQ(CsvRow(r.out, 2), "");
}

TEST_F(CliFiles, DoubleDashMakesTheNextArgumentsFiles)
{
    // The first run names the file without its directory, so it is looked for in the working
    // directory and not found. The message proves that "--help" was taken as a file name and not
    // as the option. The header is written even though no file could be read.
    const std::string dashed = Write("--help", "QIRE 01 02\n");
    const RunResult r = RunCli({"--", "--help"});
    EXPECT_EQ(r.err, "qire-decode: '--help': No such file or directory\n");
    EXPECT_EQ(r.out, kCsvHeader);

    const RunResult named = RunCli({"--", dashed});
    EXPECT_EQ(named.status, ExitOk);
    EXPECT_EQ(CsvRow(named.out, 1), dashed + ",1,incomplete,QIRE0102,,,,,,,,,,,,,,,,,,,");
}

// A file in some encoding, the rows it must give, and the message when it is refused. The file's
// path is not known until the test runs, so the message holds a placeholder.
struct EncodingCase {
    const char* name;
    bool pasted;
    std::string content;
    std::vector<std::string> rows;  // "frame,status,text" of each row
    std::string err;                // with "{file}" for the quoted file name

    friend void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }
};

class CliEncodings : public CliFiles, public testing::WithParamInterface<EncodingCase> {};

// A byte-order mark loses no frame and shifts no number; UTF-16 with a mark
// is read; bytes that look like no text are refused with a message, exit 1,
// and the next file is still decoded.
TEST_P(CliEncodings, FramesOfTheFileThenTheNextFile)
{
    const EncodingCase& c = GetParam();
    const std::string file = Write("encoded.log", c.content);
    // The sample log always follows, so each case also shows that the state of one file's encoding
    // does not reach the next file.
    std::vector<std::string> args{file, kSample};
    if (c.pasted)
        args.insert(args.begin(), "--pasted");
    const RunResult r = RunCli(args);
    std::string err = c.err;
    // 6 is the length of "{file}". Cases that expect no message have no placeholder and are left
    // as they are.
    if (const auto at = err.find("{file}"); at != std::string::npos)
        err.replace(at, 6, "'" + file + "'");
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(r.status, err.empty() ? ExitOk : ExitFailure);
    std::vector<std::string> rows;
    for (const std::string& row : Split(r.out, "\r\n")) {
        // Leaves out the header and the rows of the sample log.
        if (!row.starts_with(file + ","))
            continue;
        // Begins at the comma after the file name and steps over three more fields, so end lands
        // on the comma after the text. What is kept is for instance "2,incomplete,QIRE01". The
        // texts of these cases contain no comma themselves.
        std::size_t end = file.size();
        for (int field = 0; field < 3; ++field)
            end = row.find(',', end + 1);
        rows.push_back(row.substr(file.size() + 1, end - file.size() - 1));
    }
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(FileRuns(r.out).back(), std::make_pair(kSample, kSampleFrames));
}

// One complete and one incomplete frame. The second shows a shift or loss that a single frame
// could hide. These two constants stand above the table because namespace-scope objects of one
// source file are initialised in the order of their definitions.
const std::string kTwoFrames = "DE QX0TLM QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2\r\nQIRE 01\r\n";
const std::vector<std::string> kTwoRows{"1,ok,QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2", "2,incomplete,QIRE01"};

// Without its mark the UTF-16 text has a NUL as every second byte, 58 of 116, well over the
// quarter that is allowed, so it is refused like the file of zeros. The substr(2) takes away just
// the two bytes of the mark.
const EncodingCase kEncodingCases[] = {
    {"Utf8Mark", false, "\xEF\xBB\xBF" + kTwoFrames, kTwoRows, ""},
    {"Utf8MarkPasted", true, "\xEF\xBB\xBFQIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2 HI HI QIRE 01", kTwoRows, ""},
    {"Utf16LittleEndian", false, Utf16(kTwoFrames, true), kTwoRows, ""},
    {"Utf16BigEndianPasted", true, Utf16("QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2 HIHI QIRE 01", false), kTwoRows, ""},
    {"NulBytes", false, std::string(100000, '\0'), {},
     "qire-decode: {file}: does not look like text (many NUL bytes, no byte-order mark)\n"},
    {"Utf16WithoutMark", false, Utf16(kTwoFrames, true).substr(2), {},
     "qire-decode: {file}: does not look like text (many NUL bytes, no byte-order mark)\n"},
};

INSTANTIATE_TEST_SUITE_P(Files, CliEncodings, testing::ValuesIn(kEncodingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Standard input that holds a line of 64 MiB and one byte (made as it is
// read), or that runs out of memory on its first read.
class LongLineSource final : public ByteSource {
public:
    // The flag chooses between the two behaviours: throw on the first read, or make the long
    // input.
    explicit LongLineSource(bool outOfMemory) : outOfMemory_(outOfMemory) {}

    ReadResult Read(char* buffer, std::size_t size) override
    {
        // Stands in for an allocation that fails in the middle of a run. The decoder must turn the
        // exception into a message for this input and go on to the next.
        if (outOfMemory_)
            throw std::bad_alloc();
        std::size_t n = 0;
        // The two short frames come first, then "x" up to the last byte, which is a line feed. The
        // bytes are made in the caller's buffer, so the test itself holds no 64 MiB string.
        for (; n < size && at_ < kEnd; ++n, ++at_)
            buffer[n] = at_ < kHead.size() ? kHead[at_] : at_ + 1 == kEnd ? '\n' : 'x';
        return {n, 0};
    }

private:
    static constexpr std::string_view kHead = "QIRE 01\r\nQIRE 02\r\n";
    static constexpr std::size_t kEnd = kHead.size() + (std::size_t{64} << 20) + 2;
    bool outOfMemory_;
    std::size_t at_ = 0;
};

TEST(CliInputProblems, EndTheirInputWithAMessageAndTheNextFileIsDecoded)
{
    struct Case {
        const char* name;
        bool outOfMemory;
        std::string message;
        int framesBefore;
    };
    const Case cases[] = {
        {"LineOverTheLimit", false, "qire-decode: standard input: line 3 is longer than 64 MiB\n", 2},
        {"OutOfMemory", true, "qire-decode: standard input: out of memory\n", 0},
    };
    for (const Case& c : cases) {
        const std::vector<std::string_view> args{"-", kSample};
        LongLineSource input(c.outOfMemory);
        StringSink out;
        StringSink err;
        EXPECT_EQ(RunDecoder(args, {input, out, err}), ExitFailure) << c.name;
        EXPECT_EQ(err.text, c.message) << c.name;
        // The frames read before the trouble must still be in the output. With none before it, the
        // input leaves no rows, so it gets no run at all.
        Runs expected{{kSample, kSampleFrames}};
        if (c.framesBefore > 0)
            expected.insert(expected.begin(), {"-", c.framesBefore});
        EXPECT_EQ(FileRuns(out.text), expected) << c.name;
    }
}

// Two files are given but a single message is expected. A missing input lets the run go on,
// whereas an output that cannot be written ends it, as nothing further could be delivered.
TEST(CliOutput, WriteFailureEndsTheRunWithStatusOne)
{
    const std::vector<std::string_view> args{kSample, kSample};
    StringSource input("");
    StringSink out;
    StringSink err;
    out.failWith = ENOSPC;
    EXPECT_EQ(RunDecoder(args, {input, out, err}), ExitFailure);
    EXPECT_EQ(err.text, "qire-decode: write error: No space left on device\n");
}

// --help to a full disk, --version to a closed standard output: the reason
// on standard error and status 1, not a silent failure.
TEST(CliOutput, HelpAndVersionWriteFailuresAreReported)
{
    // These options write without reading any input, so a failure to write has to be noticed on
    // that path too. EBADF is the error of a descriptor that is closed.
    struct Case {
        const char* option;
        int error;
        std::string message;
    };
    const Case cases[] = {
        {"--help", ENOSPC, "qire-decode: write error: No space left on device\n"},
        {"-h", ENOSPC, "qire-decode: write error: No space left on device\n"},
        {"--version", EBADF, "qire-decode: write error: Bad file descriptor\n"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string_view> args{c.option};
        StringSource input("");
        StringSink out;
        StringSink err;
        out.failWith = c.error;
        EXPECT_EQ(RunDecoder(args, {input, out, err}), ExitFailure) << c.option;
        EXPECT_EQ(err.text, c.message) << c.option;
    }
}

// A command line with its exit status. Standard output is compared by its beginning only, so the
// help can grow without changing the table; standard error must match in full.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string outStart;
    std::string err;

    friend void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }
};

class CliUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(CliUsage, StatusAndMessages)
{
    const UsageCase& c = GetParam();
    // The input matters for the case without a file argument, which reads standard input. The
    // other cases end before any input is needed.
    const RunResult r = RunCli(c.args, "QIRE 01 02\n");
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.out.starts_with(c.outStart)) << r.out;
    EXPECT_EQ(r.err, c.err);
    // After a usage error standard output must be empty, without even a header, so that a script
    // reading it never takes a wrong call for an empty result.
    if (c.status == ExitUsage) {
        EXPECT_EQ(r.out, "");
    }
}

const std::string kHint = "Try 'qire-decode --help' for more information.\n";

// Help is given even when files are named before it. The version text is written out here and has
// to change together with the program's. The last case gives the format twice, in both spellings,
// and expects the second to count.
const UsageCase kUsageCases[] = {
    {"Help", {"--help"}, ExitOk, "Usage: qire-decode [--format csv|report|json|text] [--pasted] [--audio] [--iq]\n", ""},
    {"ShortHelp", {"-h"}, ExitOk, "Usage: qire-decode [--format csv|report|json|text] [--pasted] [--audio] [--iq]\n", ""},
    {"HelpWinsOverFiles", {kSample, "--help"}, ExitOk, "Usage: qire-decode ", ""},
    {"Version", {"--version"}, ExitOk, "qire-decode 1.6\n", ""},
    {"UnknownOption", {"--frobnicate", kSample}, ExitUsage, "", "qire-decode: unknown option '--frobnicate'\n" + kHint},
    {"ShortUnknownOption", {"-x"}, ExitUsage, "", "qire-decode: unknown option '-x'\n" + kHint},
    {"UnknownFormat",
     {"--format", "xml"},
     ExitUsage,
     "",
     "qire-decode: unknown format 'xml': use csv, report, json or text\n" + kHint},
    {"FormatWithoutName",
     {kSample, "--format"},
     ExitUsage,
     "",
     "qire-decode: option '--format' needs an argument: csv, report, json or text\n" + kHint},
    {"LaterFormatWins", {"--format", "json", "--format=csv"}, ExitOk, std::string(kCsvHeader), ""},
};

INSTANTIATE_TEST_SUITE_P(Arguments, CliUsage, testing::ValuesIn(kUsageCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct StdinCase {
    const char* name;
    std::vector<std::string> args;
    Runs runs;

    friend void PrintTo(const StdinCase& c, std::ostream* os) { *os << c.name; }
};

class CliStandardInput : public testing::TestWithParam<StdinCase> {};

// The sample log arrives through standard input in each case, and the file column then holds "-".
// Row 9 can be looked up directly because standard input is the first source in all three cases.
TEST_P(CliStandardInput, ReadWhenNoFileOrDashIsGiven)
{
    const RunResult r = RunCli(GetParam().args, ReadFile(kSample));
    EXPECT_EQ(r.status, ExitOk);
    EXPECT_EQ(FileRuns(r.out), GetParam().runs);
    EXPECT_EQ(CsvRow(r.out, 9), "-,9,garbled,QIRE89CFAD91482T2EA166D4E2,,,,,,,,,,,,,,,,,,,");
}

const StdinCase kStdinCases[] = {
    {"NoFile", {}, {{"-", kSampleFrames}}},
    {"Dash", {"-"}, {{"-", kSampleFrames}}},
    {"DashThenFileRestartsNumbering", {"--format", "csv", "-", kSample}, {{"-", kSampleFrames}, {kSample, kSampleFrames}}},
};

INSTANTIATE_TEST_SUITE_P(Arguments, CliStandardInput, testing::ValuesIn(kStdinCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ pasted text

struct PastedCase {
    const char* name;
    bool pasted;
    std::string input;
    std::vector<std::string> rows;  // "frame,status,text" of each row

    friend void PrintTo(const PastedCase& c, std::ostream* os) { *os << c.name; }
};

// The same decoder with and without --pasted. A log has one frame per line, while pasted text may
// hold several on one line, and the cases show where the two differ.
class CliPasted : public testing::TestWithParam<PastedCase> {};

TEST_P(CliPasted, FramesFound)
{
    const PastedCase& c = GetParam();
    std::vector<std::string> args{"-"};
    if (c.pasted)
        args.insert(args.begin(), "--pasted");
    const RunResult r = RunCli(args, c.input);
    std::vector<std::string> rows;
    // The header row passes through the same cutting as the others and is thrown away afterwards.
    for (std::string row : Split(r.out, "\r\n")) {
        // "-,frame,status,text,values...": keep frame, status and text.
        std::size_t end = 0;
        for (int field = 0; field < 4; ++field)
            end = row.find(',', end + 1);
        // Position 2 is past the "-," of standard input, and end is the comma after the text, so
        // "1,ok,QIRE 89 ..." remains. The texts must have no comma of their own.
        rows.push_back(row.substr(2, end - 2));
    }
    rows.erase(rows.begin());  // the header
    EXPECT_EQ(rows, c.rows);
}

// In pasted text a frame ends at "HI HI" in either case or at "HIHI" in capitals. In small letters
// "hihi" is kept as four more signs, which makes the frame too long, and that is also called
// incomplete. The second case feeds such a line without --pasted and gets one overlong frame. The
// last case shows CR LF, a lone CR and a lone LF each ending a line.
const PastedCase kPastedCases[] = {
    {"SeveralFramesOnOneLine",
     true,
     "DE QX0TLM QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2 HI HI DE QX0TLM QIRE 88 CF AD 91 49 2E 2E A3 6A D9 E2 DIGI "
     "ON HIHI QIRE 89 D0 AC 90 48 HI HI de qx0tlm qire 89 cf ad 91 48 2d 2e 9f 57 c1 e2 hi hi",
     {"1,ok,QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2", "2,ok,QIRE 88 CF AD 91 49 2E 2E A3 6A D9 E2",
      "3,incomplete,QIRE89D0AC9048", "4,ok,QIRE 89 CF AD 91 48 2D 2E 9F 57 C1 E2"}},
    {"SameLineAsLogIsOneIncompleteFrame",
     false,
     "QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2 HIHI QIRE 88 CF AD 91 49 2E 2E A3 6A D9 E2",
     {"1,incomplete,QIRE89CFAD91482D2EA050B4E2QIRE88CFAD91492E2EA36AD9E2"}},
    {"LowerCaseHihiIsNoSeparatorInPastedText",
     true,
     "qire 89 cf ad 91 48 2d 2e a0 50 b4 e2 hihi",
     {"1,incomplete,QIRE89CFAD91482D2EA050B4E2HIHI"}},
    {"LinesStillEndAtLineBreaks",
     true,
     "QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2\r\nQIRE 88 CF AD 91 49 2E 2E A3 6A D9 E2\rQIRE 01\n",
     {"1,ok,QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2", "2,ok,QIRE 88 CF AD 91 49 2E 2E A3 6A D9 E2",
      "3,incomplete,QIRE01"}},
};

INSTANTIATE_TEST_SUITE_P(Texts, CliPasted, testing::ValuesIn(kPastedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------- streaming

struct ChunkCase {
    const char* name;
    std::size_t chunkSize;
    std::size_t largestRead;  // what the input hands out at most per read
    std::size_t outputBuffer;

    friend void PrintTo(const ChunkCase& c, std::ostream* os) { *os << c.name; }
};

// The result may depend on the bytes but not on how they were cut. A run with the default sizes is
// the reference for each format, and the runs with awkward sizes must equal it byte for byte.
class CliChunking : public testing::TestWithParam<ChunkCase> {};

// Lines cut anywhere between reads, a CR LF pair included, decode the same.
TEST_P(CliChunking, SameOutputWhateverTheReadAndWriteSizes)
{
    const ChunkCase& c = GetParam();
    const std::string log = ReadFile(kSample);
    for (const char* format : {"csv", "json", "report"}) {
        const RunResult whole = RunCli({"--format", format}, log);
        RunSettings settings;
        // 0: the first read ends right after the CR of the first frame line.
        settings.ChunkSize = c.chunkSize != 0 ? c.chunkSize : log.find("\r\n", log.find("QIRE")) + 1;
        // A tiny output buffer makes the decoder hand its output on very often, which must not
        // change the bytes.
        settings.OutputBufferSize = c.outputBuffer;
        const std::vector<std::string_view> args{"--format", format};
        StringSource input(log, c.largestRead);
        StringSink out;
        StringSink err;
        EXPECT_EQ(RunDecoder(args, {input, out, err}, settings), ExitOk);
        EXPECT_EQ(out.text, whole.out) << format;
    }
}

// Between them the cases cut the input at every byte, between a CR and its LF, and every three
// bytes although 4096 are asked for. The last one combines 7-byte reads with an output buffer of
// one byte.
const ChunkCase kChunkCases[] = {
    {"OneByteReads", 1, SIZE_MAX, 64 * 1024},
    {"CrLfCutBetweenReads", 0, SIZE_MAX, 64 * 1024},
    {"ShortReadsFromAPipe", 4096, 3, 64 * 1024},
    {"OutputHandedOnAfterEveryFrame", 7, SIZE_MAX, 1},
};

INSTANTIATE_TEST_SUITE_P(Sizes, CliChunking, testing::ValuesIn(kChunkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An endless-looking input: frames are made as they are read.
class FrameGenerator final : public ByteSource {
public:
    explicit FrameGenerator(int frames) : frames_(frames) {}

    ReadResult Read(char* buffer, std::size_t size) override
    {
        // Counted at each call, so that the sink can tell how far the input had been read when the
        // first output came.
        ++reads;
        // The next frame is made once the last is fully handed over, so one read returns one frame
        // at most and the number of reads is at least the number of frames. When the last frame is
        // gone n becomes 0, which ends the input.
        if (pending_.empty() && made_ < frames_) {
            ++made_;
            pending_ = "DE QX0TLM QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2 HIHI\r\n";
        }
        const std::size_t n = std::min(size, pending_.size());
        pending_.copy(buffer, n);
        pending_.erase(0, n);
        return {n, 0};
    }

    int reads = 0;

private:
    int frames_;
    int made_ = 0;
    std::string pending_;
};

// Measures how the output arrives instead of storing it: how much had been read before the first
// write, the largest single write, and the last 1000 bytes.
class CountingSink final : public ByteSink {
public:
    explicit CountingSink(const FrameGenerator& source) : source_(source) {}
    int Write(std::string_view bytes) override
    {
        if (readsAtFirstWrite == 0)
            readsAtFirstWrite = source_.reads;
        largestWrite = std::max(largestWrite, bytes.size());
        tail.append(bytes);
        // Keeps the memory small however long the run is. A row of this test is about 150 bytes,
        // so the last one is complete in the tail.
        if (tail.size() > 1000)
            tail.erase(0, tail.size() - 1000);
        return 0;
    }

    std::string LastRow() const
    {
        // The tail ends with CR LF, whose CR is at size - 2. Searching back from size - 3 passes
        // over it and finds the end of the row before. For "a", CR LF, "b", CR LF the size is 6,
        // the search from 3 finds 1, and the row begins at 3.
        return tail.substr(tail.rfind("\r\n", tail.size() - 3) + 2);
    }

    int readsAtFirstWrite = 0;
    std::size_t largestWrite = 0;
    std::string tail;

private:
    const FrameGenerator& source_;
};

// Fails if the decoder gathers its input or its output before writing. A buffer of 4096 bytes
// holds about 27 of these rows and one read gives one frame, so the first write should come long
// before 500 reads. A write may exceed the buffer by the rows that overflowed it, but must stay
// below twice its size.
TEST(CliStreaming, OutputFlowsWhileInputIsReadAndFramesAreNotLimited)
{
    constexpr int kFrames = 5000;
    FrameGenerator input(kFrames);
    CountingSink out(input);
    StringSink err;
    RunSettings settings;
    settings.OutputBufferSize = 4096;
    const std::vector<std::string_view> args{"-"};
    EXPECT_EQ(RunDecoder(args, {input, out, err}, settings), ExitOk);
    EXPECT_GT(out.readsAtFirstWrite, 0);
    EXPECT_LT(out.readsAtFirstWrite, kFrames / 10);
    EXPECT_LT(out.largestWrite, 2 * settings.OutputBufferSize);
    EXPECT_EQ(out.LastRow(), "-,5000,ok,QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2,0,3.3094816,5.0004576,"
                           "4.1791264,5.254104,72,19.12448,21.057024,349.156,"
                           "-107.82256,-113.20072,226,,,,,,,\r\n");
}

// ----------------------------------------------------- quoting and escaping

struct QuotingCase {
    const char* name;
    std::string fileName;  // empty: standard input
    std::string line;
    std::string row;       // with "{file}" for the file column

    friend void PrintTo(const QuotingCase& c, std::ostream* os) { *os << c.name; }
};

// Quotes may be needed by the text or by the file name, so a case can write a real file with an
// awkward name or use standard input.
class CliCsvQuoting : public CliFiles, public testing::WithParamInterface<QuotingCase> {};

TEST_P(CliCsvQuoting, FieldsQuotedWhereNeeded)
{
    const QuotingCase& c = GetParam();
    std::string file = "-";
    std::string input;
    if (c.fileName.empty())
        input = c.line;
    else
        file = Write(c.fileName, c.line);
    const RunResult r = RunCli({file}, input);
    std::string expected = c.row;
    // The whole path is quoted, not just the name within it, and each quote inside is doubled:
    // pass"b.log ends as pass""b.log in the column.
    const std::string quotedFile = "\"" + std::regex_replace(file, std::regex("\""), "\"\"") + "\"";
    expected.replace(expected.find("{file}"), 6, c.fileName.empty() ? file : quotedFile);
    EXPECT_EQ(CsvRow(r.out, 1), expected);
}

// Blanks are dropped from the text of an incomplete frame, but a tab is kept, and it needs no
// quotes. In the first case both the comma and the quotes call for quoting, and the two inner
// quotes are doubled.
const QuotingCase kQuotingCases[] = {
    {"CommaAndQuoteInText", "", "QIRE 1,2 \"3\"", "{file},1,incomplete,\"QIRE1,2\"\"3\"\"\",,,,,,,,,,,,,,,,,,,"},
    {"TabInTextNeedsNoQuotes", "", "QIRE\t12", "{file},1,incomplete,QIRE\t12,,,,,,,,,,,,,,,,,,,"},
    {"CommaInFileName", "pass,a.log", "QIRE 12", "{file},1,incomplete,QIRE12,,,,,,,,,,,,,,,,,,,"},
    {"QuoteInFileName", "pass\"b.log", "QIRE 12", "{file},1,incomplete,QIRE12,,,,,,,,,,,,,,,,,,,"},
};

INSTANTIATE_TEST_SUITE_P(Fields, CliCsvQuoting, testing::ValuesIn(kQuotingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The CSV is UTF-8 as the help says: ill-formed bytes of the text and of the
// file name become U+FFFD (one per maximal part, as in JSON); valid UTF-8 and
// everything else stay byte for byte.
TEST_F(CliFiles, CsvIsUtf8)
{
    struct Case {
        const char* name;
        std::string fileName;
        std::string line;
        std::string fileColumn;  // after the directory
        std::string text;
    };
    // U+FFFD in UTF-8, put together with the expected texts below.
    const std::string fffd = "\xEF\xBF\xBD";
    // Two stray bytes give two replacements, while the cut sequence E2 82 gives one, as both bytes
    // could begin the same character. That literal is split before the 1 because the digit would
    // otherwise join the hexadecimal escape. The control bytes need a length of 7 so that the text
    // goes on past its NUL.
    const Case cases[] = {
        {"ValidUtf8Kept", "caf\xC3\xA9.log", "QIRE \xC2\xB0 \xE2\x82\xAC", "caf\xC3\xA9.log", "QIRE\xC2\xB0\xE2\x82\xAC"},
        {"StrayBytesInText", "a.log", "QIRE \x80\xFF", "a.log", "QIRE" + fffd + fffd},
        {"CutSequenceIsOneReplacement", "b.log", "QIRE \xE2\x82" "1", "b.log", "QIRE" + fffd + "1"},
        {"Latin1FileName", "caf\xE9.log", "QIRE 12", "caf" + fffd + ".log", "QIRE12"},
        {"ControlBytesKept", "c.log", std::string("QIRE\0\x01\t", 7), "c.log", std::string("QIRE\0\x01\t", 7)},
    };
    for (const Case& c : cases) {
        const std::string file = Write(c.fileName, c.line);
        const RunResult r = RunCli({file});
        EXPECT_TRUE(IsValidUtf8(r.out)) << c.name;
        // The directory is expected as it is, without quotes, so its path must hold no comma or
        // quote.
        EXPECT_EQ(CsvRow(r.out, 1), dir_.string() + "/" + c.fileColumn + ",1,incomplete," + c.text + ",,,,,,,,,,,,,,,,,,,")
            << c.name;
    }
}

struct EscapeCase {
    const char* name;
    std::string line;
    std::string text;  // the "text" member as it must appear

    friend void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }
};

class CliJsonEscaping : public testing::TestWithParam<EscapeCase> {};

TEST_P(CliJsonEscaping, TextIsValidJson)
{
    const RunResult r = RunCli({"--format", "json"}, GetParam().line);
    // Compares the beginning of the object up to the comma after the text, so the text must be
    // exact while the values that follow are left to the validity check.
    const std::string start = "{\"file\":\"-\",\"frame\":1,\"status\":\"incomplete\",\"text\":" + GetParam().text + ",";
    EXPECT_TRUE(r.out.starts_with(start)) << r.out;
    ASSERT_TRUE(r.out.ends_with("}\n"));
    EXPECT_TRUE(JsonChecker::IsValid(std::string_view(r.out).substr(0, r.out.size() - 1))) << r.out;
}

std::string AllBytesExceptLineEnds()
{
    // The marker comes first so that the line counts as a frame. CR and LF are left out because
    // they would end the line and cut the test short; the other 254 values stay in.
    std::string bytes = "QIRE";
    for (int b = 0; b < 256; ++b) {
        if (b != '\r' && b != '\n')
            bytes += static_cast<char>(b);
    }
    return bytes;
}

const EscapeCase kEscapeCases[] = {
    {"QuoteAndBackslash", "QIRE \"\\", R"("QIRE\"\\")"},
    {"ControlCharacters", std::string("QIRE\x01\x1F\t\b", 8), R"("QIRE\u0001\u001f\t\u0008")"},
    {"ValidUtf8Kept", "QIRE \xC2\xB0 \xE2\x82\xAC \xF0\x9F\x93\xA1", "\"QIRE\xC2\xB0\xE2\x82\xAC\xF0\x9F\x93\xA1\""},
    {"StrayBytesReplaced", "QIRE \x80\xFF", "\"QIRE\xEF\xBF\xBD\xEF\xBF\xBD\""},
    {"CutSequenceIsOneReplacement", "QIRE \xE2\x82" "1", "\"QIRE\xEF\xBF\xBD" "1\""},
    {"OverlongFormReplacedBytewise", "QIRE \xC0\xAF", "\"QIRE\xEF\xBF\xBD\xEF\xBF\xBD\""},
    {"SurrogateReplacedBytewise", "QIRE \xED\xA0\x80", "\"QIRE\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    {"SequenceCutByLineEnd", "QIRE \xF0\x9F\x93", "\"QIRE\xEF\xBF\xBD\""},
};

INSTANTIATE_TEST_SUITE_P(Texts, CliJsonEscaping, testing::ValuesIn(kEscapeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CliJsonEscapingAllBytes, LineWithEveryByteValueIsValidJson)
{
    const RunResult r = RunCli({"--format", "json"}, AllBytesExceptLineEnds());
    ASSERT_TRUE(r.out.starts_with("{\"file\":\"-\",\"frame\":1,\"status\":\"incomplete\",\"text\":\"QIRE\\u0000"));
    ASSERT_TRUE(r.out.ends_with("}\n"));
    EXPECT_TRUE(JsonChecker::IsValid(std::string_view(r.out).substr(0, r.out.size() - 1)));
}

// Recordings: the Morse decoded from audio, frames with where they were
// heard, and bad recordings reported with the next file still decoded.
namespace recording {

// Hides the constant of the same name outside this namespace. The two frames differ in their
// eighth and ninth fields, so a test can tell which one it has been given.
constexpr std::string_view kTwoFrames =
    "DE QX0TLM QIRE 89 CF AD 91 48 2D 2E 9F 4C B4 E2 HI HI DE QX0TLM QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2 HI HI";

class CliRecording : public test::TempDirTest {
protected:
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (dir_ / name).string();
        test::WriteFile(path, bytes);
        return path;
    }

    // Two frames at 22 WPM on 700 Hz, well above the noise.
    std::string Beacon(const std::string& name = "pass.wav", const synth::RecordingTags& tags = {})
    {
        // The noise comes from a fixed seed, so the recording and what is decoded from it are the
        // same in each run. The file name and the tags are left to the caller because they decide
        // which start time is found.
        synth::ToneSettings tone;
        tone.SnrDb = 10;
        tone.Seed = 7;
        synth::BeaconSynth beacon(kTwoFrames, tone);
        const std::string path = (dir_ / name).string();
        EXPECT_TRUE(synth::WriteRecording(path, beacon, tone.SampleRate, synth::FileKind::Wav16, 0.4, tags));
        return path;
    }
};

std::vector<std::string> Fields(const std::string& row)
{
    // Split drops an empty last piece, but a row that ends with a comma has an empty last column.
    // It is put back here, so "a,b," gives three fields and a row without a utc still has 23.
    // Commas inside quotes are not understood.
    std::vector<std::string> fields = Split(row, ",");
    if (!row.empty() && row.back() == ',')
        fields.emplace_back();
    return fields;
}

TEST_F(CliRecording, FramesCarryWhereTheyWereHeard)
{
    const std::string wav = Beacon();
    const RunResult r = RunCli({wav});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    EXPECT_EQ(CsvRow(r.out, 3), "");
    const auto first = Fields(CsvRow(r.out, 1));
    const auto second = Fields(CsvRow(r.out, 2));
    // Fatal, because the checks below index the fields up to 21.
    ASSERT_EQ(first.size(), 23u);
    ASSERT_EQ(second.size(), 23u);
    EXPECT_EQ(first[2] + " " + first[3], "ok QIRE 89 CF AD 91 48 2D 2E 9F 4C B4 E2");
    EXPECT_EQ(second[2] + " " + second[3], "ok QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2");
    // start_s, end_s, pitch_hz, wpm, snr_db. The marker of the first frame
    // follows 1 s of noise and "DE QX0TLM" with its word gap: 102 dots of
    // 1.2 / 22 s.
    const double start1 = std::stod(first[16]), end1 = std::stod(first[17]), start2 = std::stod(second[16]);
    // One dot at 22 words per minute lasts 1.2 / 22 = 0.0545 s, so the marker is expected at 1 +
    // 102 x 0.0545 = 6.56 s. The time is that of the marker, not of the call before it.
    EXPECT_NEAR(start1, 1 + 102 * 1.2 / 22, 0.1);
    EXPECT_GT(end1, start1 + 10);  // eleven fields of two signs
    EXPECT_GT(start2, end1);
    EXPECT_NEAR(std::stod(first[18]), 700, 15);
    EXPECT_NEAR(std::stod(first[19]), 22, 1.5);
    EXPECT_GT(std::stod(first[20]), 0);
    // confidence: an "ok" frame is one the decoder is sure of as a whole.
    for (const auto& row : {first, second}) {
        EXPECT_GE(std::stod(row[21]), 0.98) << row[21];
        EXPECT_LE(std::stod(row[21]), 1.0) << row[21];
    }

    const RunResult json = RunCli({"--format=json", wav});
    // The numbers are compared as text: JSON must show the same digits as the CSV, not just close
    // values. The utc is null because neither the file's name nor its metadata gives a start.
    EXPECT_NE(json.out.find(",\"start_s\":" + first[16] + ",\"end_s\":" + first[17] + ",\"pitch_hz\":" + first[18]),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find(",\"snr_db\":" + first[20] + ",\"confidence\":" + first[21] + ",\"utc\":null}\n"), std::string::npos)
        << json.out;
}

// The sample recording as a float WAV with one sample that is not a number,
// as broken writers and SDR programs make them: it is read as silence, the
// frames before and after it decode as from the sample, and the message
// says where it was.
TEST_F(CliRecording, SampleNotANumberIsSilenceAndSaidWhere)
{
    // The recording is opened twice: the first reader just tells the sample rate, which the second
    // needs when it is made.
    const std::string sample = std::string(QIRE_SAMPLES_DIR) + "/pass-2026-12-01.ogg";
    audio::RecordingReader probe;
    ASSERT_EQ(probe.Open(sample), audio::ReadError::None);
    const int rate = probe.Info().SampleRate;
    audio::RecordingReader reader(rate);  // the samples as they are, not resampled
    ASSERT_EQ(reader.Open(sample), audio::ReadError::None);
    std::vector<float> samples;
    std::vector<std::complex<float>> block(4096);
    // Reads until a block comes back empty. The reader gives complex samples, and for mixed audio
    // the real part is the sound.
    while (const std::size_t n = reader.Read(block))
        for (std::size_t i = 0; i < n; ++i)
            samples.push_back(block[i].real());
    const std::size_t bad = samples.size() / 6;
    samples[bad] = std::numeric_limits<float>::quiet_NaN();
    // The floats are copied as they lie in memory. A WAV file stores them low byte first, so this
    // matches on little-endian machines.
    std::string data(samples.size() * sizeof(float), '\0');
    std::memcpy(data.data(), samples.data(), data.size());
    const std::string damaged = Write("pass-float.wav", WavHeader(rate, std::uint32_t(data.size()), WavFormat::Float32) + data);

    // The start time is given so that the message about an unknown one does not join the message
    // expected below. The new file's name holds no date.
    const RunResult r = RunCli({"--start", "2026-12-01T10:20:00Z", damaged});
    const RunResult expected = RunCli({sample});
    ASSERT_EQ(expected.status, ExitOk) << expected.err;
    // The status tells of the damage although all three frames were decoded, so a script can
    // notice that the recording was not whole.
    EXPECT_EQ(r.status, ExitFailure);
    char at[16];
    std::snprintf(at, sizeof at, "%.1f", double(bad) / rate);
    EXPECT_EQ(r.err, "qire-decode: '" + damaged + "': 1 sample at " + at +
                         " s was not a number and was set to silence\n");
    ASSERT_EQ(FileRuns(r.out), (std::vector<std::pair<std::string, int>>{{damaged, 3}}));
    // State and text must equal those from the undamaged sample. Times and pitch are not compared.
    for (int frame = 1; frame <= 3; ++frame) {
        const auto got = Fields(CsvRow(r.out, frame)), sent = Fields(CsvRow(expected.out, frame));
        ASSERT_EQ(got.size(), sent.size());
        EXPECT_EQ(got[2] + " " + got[3], "ok " + sent[3]) << "frame " << frame;
    }
}

// When a recording started: its bext chunk, its date tag, its name, --start,
// in that order; the frame's time is that start plus its end_s.
struct StartCase {
    // The three tags are, in order, the date and time of the bext chunk and the date tag. An empty
    // start means that no source gives one.
    const char* name;
    std::string file;
    synth::RecordingTags tags;
    std::vector<std::string> args;
    std::string start;  // empty: unknown
};

class CliRecordingStart : public CliRecording, public testing::WithParamInterface<StartCase> {};

TEST_P(CliRecordingStart, FramesGetTheirUtcTime)
{
    const StartCase& c = GetParam();
    const std::string wav = Beacon(c.file, c.tags);
    std::vector<std::string> args = c.args;
    args.push_back(wav);
    const RunResult r = RunCli(args);
    ASSERT_EQ(r.status, ExitOk) << r.err;
    for (int row = 1; row <= 2; ++row) {
        const auto fields = Fields(CsvRow(r.out, row));
        ASSERT_EQ(fields.size(), 23u);
        // Without a start the frames are still decoded and the run succeeds. Their utc is empty,
        // and one line on standard error tells why.
        if (c.start.empty()) {
            EXPECT_EQ(fields[22], "");
            continue;
        }
        // Read without a test for nothing, so the starts in the table must be complete times with
        // their zone.
        const UtcMs start = *ParseUtc(c.start, true);
        // The expected time is worked out from the end_s printed in the same row, so the two
        // columns must agree to the millisecond. A frame ending at 17.85 s is placed 17850 ms
        // after the start.
        EXPECT_EQ(fields[22], UtcText(start + std::llround(std::stod(fields[17]) * 1000))) << row;
    }
    if (c.start.empty()) {
        EXPECT_EQ(r.err, "qire-decode: '" + wav +
                             "': start time unknown (not in the recording's metadata nor its name; give --start): "
                             "utc left empty\n");
    } else {
        EXPECT_EQ(r.err, "");
    }
}

// The cases with two sources show which one wins: bext over the name, the name over --start. A
// date tag without a time of day counts as none, so that recording stays without a start. The
// offset is taken off: 01:00 at +01:00 is midnight UTC. In the compact name, the nine digits after
// the time do not disturb it.
const StartCase kStartCases[] = {
    {"GroundStationName", "satnogs_99_2026-12-01T10-22-33.wav", {}, {}, "2026-12-01T10:22:33Z"},
    {"CompactName", "gqrx_20261201_102233_145825000.wav", {}, {}, "2026-12-01T10:22:33Z"},
    {"Bext", "pass.wav", {"2026-12-02", "09:00:05", ""}, {}, "2026-12-02T09:00:05Z"},
    {"BextBeforeName", "pass_2026-12-01T10-22-33.wav", {"2026-12-02", "09:00:05", ""}, {}, "2026-12-02T09:00:05Z"},
    {"DateTag", "pass.wav", {"", "", "2026-12-03T12:00:00Z"}, {}, "2026-12-03T12:00:00Z"},
    {"DateTagWithoutTimeIgnored", "pass.wav", {"", "", "2026-12-03"}, {}, ""},
    {"NameBeforeStartOption", "pass_2026-12-01T10-22-33.wav", {}, {"--start", "2027-01-01T00:00:00Z"},
     "2026-12-01T10:22:33Z"},
    {"StartOption", "pass.wav", {}, {"--start=2027-01-01T01:00:00+01:00"}, "2027-01-01T00:00:00Z"},
    {"Unknown", "pass.wav", {}, {}, ""},
};

INSTANTIATE_TEST_SUITE_P(Recordings, CliRecordingStart, testing::ValuesIn(kStartCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliRecording, UnknownStartInJsonIsNull)
{
    const RunResult r = RunCli({"--format", "json", Beacon()});
    ASSERT_EQ(r.status, ExitOk);
    EXPECT_NE(r.out.find(",\"utc\":null}\n"), std::string::npos) << r.out;
    const RunResult named = RunCli({"--format", "json", Beacon("pass_20261201_102233.wav")});
    // The text stops within the minutes because the frame's end is added to 10:22:33. Any time
    // from 10:20 to 10:29 fits, so small changes in timing do not matter here.
    EXPECT_NE(named.out.find(",\"utc\":\"2026-12-01T10:2"), std::string::npos) << named.out;
    EXPECT_EQ(named.err, "");
}

TEST(CliStartOption, NeedsAUtcTime)
{
    // A time without a zone, a date without a time, and a word. The first would do as a
    // recording's metadata, but the option insists on a zone, because a user could easily mean
    // local time.
    for (const char* bad : {"2026-12-01T10:22:33", "2026-12-01", "yesterday"}) {
        const RunResult r = RunCli({"--start", bad}, "");
        EXPECT_EQ(r.status, ExitUsage) << bad;
        EXPECT_TRUE(r.err.starts_with("qire-decode: option '--start' needs a UTC date and time")) << r.err;
    }
}

// --archive: the frames go to the archive too, each kept once however often
// its recording is decoded.
TEST_F(CliRecording, ArchiveKeepsEachFrameOnce)
{
    // The same recording is decoded twice into one archive, once with each spelling of the option.
    // The second run must add nothing and count both frames as kept already. The summary goes to
    // standard error, so the CSV on standard output stays as it was.
    const std::string db = (dir_ / "archive.sqlite").string();
    const std::string wav = Beacon("satnogs_99_2026-12-01T10-22-33.wav");
    const RunResult first = RunCli({"--archive", db, wav});
    ASSERT_EQ(first.status, ExitOk) << first.err;
    EXPECT_EQ(first.err, "qire-decode: archive '" + db + "': 2 frames added, 0 kept already\n");
    const RunResult again = RunCli({"--archive=" + db, wav});
    EXPECT_EQ(again.err, "qire-decode: archive '" + db + "': 0 frames added, 2 kept already\n");

    archive::OpenError error{};
    const auto kept = archive::Archive::Open(db, error);
    ASSERT_TRUE(kept);
    // The archive is opened here as a reader would, and its frames are compared with the rows of
    // the first run in the same order.
    const auto frames = kept->Frames({});
    ASSERT_EQ(frames.size(), 2u);
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const auto fields = Fields(CsvRow(first.out, static_cast<int>(k) + 1));
        const archive::ArchivedFrame& f = frames[k].Frame;
        // The archive keeps the file's name without its directory, unlike the CSV's file column.
        EXPECT_EQ(f.Source, "satnogs_99_2026-12-01T10-22-33.wav");
        EXPECT_EQ(UtcText(*f.Utc), fields[22]);
        EXPECT_EQ(f.Text, fields[3]);
        EXPECT_EQ(f.State, FrameState::Decoded);
        // Leaves room for rounding in the printed row: a value written with one decimal is off by
        // up to 0.05, and the rest covers the arithmetic.
        EXPECT_NEAR(*f.PitchHz, std::stod(fields[18]), 0.051);
        EXPECT_NEAR(*f.SnrDb, std::stod(fields[20]), 0.051);
    }
}

// The archive is checked before anything is written: the sample log is readable, yet not even a
// CSV header appears. The file is 4096 bytes of "x", so it is neither missing nor empty.
TEST_F(CliRecording, ArchiveThatIsNoArchiveIsRefused)
{
    const std::string notes = Write("notes.txt", std::string(4096, 'x'));
    const RunResult r = RunCli({"--archive", notes, kSample});
    EXPECT_EQ(r.status, ExitFailure);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "qire-decode: archive '" + notes + "': not an archive (not an SQLite file, or a damaged one)\n");
}

// The text format gives the Morse as it was heard rather than rows, so the two frames are looked
// for within it, wherever they stand.
TEST_F(CliRecording, TextFormatGivesTheMorseTextDecoded)
{
    const RunResult r = RunCli({"--format", "text", Beacon()});
    EXPECT_EQ(r.status, ExitOk) << r.err;
    EXPECT_NE(r.out.find("QIRE 89 CF AD 91 48 2D 2E 9F 4C B4 E2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2"), std::string::npos) << r.out;
}

// A file that cannot be decoded as a whole, with the reason expected after its name. The flag adds
// --audio, needed where the bytes would not be recognised as a recording by themselves.
struct BadRecording {
    const char* name;
    std::string bytes;
    bool forceAudio;
    std::string message;  // after "qire-decode: 'FILE': "
};

class CliBadRecording : public CliRecording, public testing::WithParamInterface<BadRecording> {};

TEST_P(CliBadRecording, ReportedAndTheNextFileDecoded)
{
    const BadRecording& c = GetParam();
    const std::string bad = Write("bad.wav", c.bytes);
    // With --audio every file is a recording: the next one is too.
    const std::string next = c.forceAudio ? Beacon() : kSample;
    // A start time given: no line about an unknown one.
    std::vector<std::string> args = {"--start", "2026-12-01T10:00:00Z", bad, next};
    if (c.forceAudio)
        args.insert(args.begin(), "--audio");
    const RunResult r = RunCli(args);
    EXPECT_EQ(r.status, ExitFailure);
    // The message must be the only one. A second line, for instance about silence in a file that
    // is also truncated, fails the case.
    EXPECT_EQ(r.err, "qire-decode: '" + bad + "': " + c.message + "\n");
    EXPECT_EQ(FileRuns(r.out), (std::vector<std::pair<std::string, int>>{{next, c.forceAudio ? 2 : kSampleFrames}}));
}

std::string FullScale(int samples)
{
    // Four samples up and four down make a square wave, 1000 Hz at a rate of 8000. Each sample is
    // two bytes, so 8000 of them fill the 16000 bytes that the header of the clipped case
    // announces.
    std::string data;
    for (int i = 0; i < samples; ++i)
        data += i % 8 < 4 ? "\xFF\x7F" : "\x01\x80";  // 32767 and -32767, low byte first
    return data;
}

// The truncated file holds zeros but is reported as truncated, not as silent; the silent case has
// all the bytes its header announces. The header that announces 4 GB is followed by 3000 bytes, so
// the size it claims must not decide how much is read. An odd rate gives different reasons: 1 Hz
// is called out of range, while 4 GHz makes the file count as damaged.
const BadRecording kBadRecordings[] = {
    {"TextGivenAsAudio", "QIRE 89 CF AD 91 48 2D 2E 9F 4C B4 E2\r\n", true,
     "not a recording that can be read (WAV, FLAC, OGG Vorbis or Opus, MP3...)"},
    {"ZeroLengthGivenAsAudio", "", true, "the recording holds no sound"},
    {"OneHertzHeader", WavHeader(1, 2000) + std::string(2000, '\1'), false,
     "the recording's sample rate is outside 4 to 384 kHz"},
    {"FourGigahertzHeader", WavHeader(4000000000u, 2000) + std::string(2000, '\1'), false,
     "the recording is damaged or not in a format that can be read"},
    {"ThousandChannels", WavHeader(8000, 4000, WavFormat::Pcm16, 1000) + std::string(4000, '\1'), false,
     "the recording's header is not valid"},
    {"FourGigabytesAnnounced", WavHeader(8000, 0xFFFFFF00u) + std::string(3000, '\1'), false,
     "the recording ends early (truncated); what was there was decoded"},
    {"Truncated", WavHeader(8000, 16000) + std::string(3000, '\0'), false,
     "the recording ends early (truncated); what was there was decoded"},
    {"Silent", WavHeader(8000, 16000) + std::string(16000, '\0'), false, "the recording is silent"},
    {"Clipped", WavHeader(8000, 16000) + FullScale(8000), false,
     "100 % of the recording is clipped; what could be decoded was"},
};

INSTANTIATE_TEST_SUITE_P(Files, CliBadRecording, testing::ValuesIn(kBadRecordings),
                         [](const auto& info) { return std::string(info.param.name); });

// With no file argument the bytes of a good recording arrive through standard input. They must be
// recognised and refused with a reason, not searched for text lines.
TEST_F(CliRecording, RecordingOnStandardInputIsRefused)
{
    const RunResult r = RunCli({}, ReadFile(Beacon()));
    EXPECT_EQ(r.status, ExitFailure);
    EXPECT_EQ(r.err, "qire-decode: standard input: a recording is read from a file, not from standard input\n");
}

}  // namespace recording

// ------------------------------------------------------------ partial frames

namespace partial {

using recording::Fields;

// One digit not read: ten of the eleven fields carry their values.
const std::string kPartialLine = "DE QX0TLM QIRE 54 ?3 B1 4F 35 56 80 FE ED 12 9A";

TEST(CliPartial, CsvHasTheTenValuesReadAndNoConfidenceForText)
{
    const RunResult r = RunCli({"--pasted"}, kPartialLine + " HI HI");
    EXPECT_EQ(r.status, ExitOk) << r.err;
    const auto row = Fields(CsvRow(r.out, 1));
    ASSERT_EQ(row.size(), 23u) << CsvRow(r.out, 1);
    EXPECT_EQ(row[2], "partial");
    EXPECT_EQ(row[3], "QIRE 54 ?3 B1 4F 35 56 80 FE ED 12 9A");
    // Channel c is column 4 + c; 0x54 is 84, 0x9A is 154.
    EXPECT_EQ(row[4], "0");
    EXPECT_EQ(row[5], "2.0291712");  // 0.0241568 x 84
    EXPECT_EQ(row[6], "");           // 5 Volts: "?3"
    EXPECT_EQ(row[9], "53");         // satellite status 0x35
    EXPECT_EQ(row[15], "154");       // FET status 0x9A
    // Counts the filled columns of channels 1 to 11. Column 4 is left out because its value does
    // not come from one of the eleven fields.
    int values = 0;
    for (int c = 1; c <= 11; ++c)
        values += row[static_cast<std::size_t>(4 + c)].empty() ? 0 : 1;
    EXPECT_EQ(values, 10);
    EXPECT_EQ(row[21], "");  // confidence: a frame from text has none
}

// The two frames lack different fields. The first loses a voltage, so that value alone is null and
// its satellite flags stay. The second loses the satellite status byte, so both the value and its
// whole object of words are null, while the voltage is 3 x 0.0241568 = 0.0724704.
TEST(CliPartial, JsonHasNullWhereAFieldWasNotRead)
{
    const RunResult r = RunCli({"--pasted", "--format", "json"},
                            kPartialLine + " HI HI QIRE 54 03 B1 4F ?5 56 80 FE ED 12 9A");
    EXPECT_EQ(r.status, ExitOk) << r.err;
    const auto lines = Split(r.out, "\n");
    ASSERT_EQ(lines.size(), 2u) << r.out;
    for (const std::string& line : lines) {
        EXPECT_TRUE(JsonChecker::IsValid(line)) << line;
        EXPECT_NE(line.find(R"("status":"partial")"), std::string::npos) << line;
        EXPECT_TRUE(line.ends_with(R"("snr_db":null,"confidence":null,"utc":null})")) << line;
    }
    EXPECT_NE(lines[0].find(R"("3.3 Volts [V]":2.0291712,"5 Volts [V]":null,"Battery Voltage [V]":4.2757536,)"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find(R"("satellite_status":{"Satellite Mode":"FLIGHT")"), std::string::npos) << lines[0];
    // A satellite status byte not read has no words; the FET byte's stay.
    EXPECT_NE(lines[1].find(R"("5 Volts [V]":0.0724704,)"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find(R"("Satellite Status":null,)"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find(R"("satellite_status":null,"fet_status":{"APD3.3A":"ON")"), std::string::npos)
        << lines[1];
}

// The text has neither a line break nor a closing HI HI, so the end of the input must complete the
// frame. The report keeps its 22 lines, with "?" for the one value not read; the status bytes 35
// and 9A appear in binary as usual.
TEST(CliPartial, ReportWritesQuestionMarksInItsTwentyTwoLines)
{
    const RunResult r = RunCli({"--pasted", "--format", "report"}, kPartialLine);
    EXPECT_EQ(r.status, ExitOk) << r.err;
    EXPECT_EQ(Split(r.out, "\r\n").size(), 22u) << r.out;
    EXPECT_NE(r.out.find("3.3 Volts          : 2.03 V\r\n5 Volts            : ? V\r\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("- Satellite Status   (00110101) ---  | - FET Status  (10011010) ----------\r\n"),
              std::string::npos)
        << r.out;
}

// A risk that all of a frame's digits share (that its fields lie where
// they were read) is part of each digit's confidence and counts once in
// the frame's probability, not once for each of its 22 digits.
TEST(CliPartial, ARiskTheDigitsShareCountsOnceInTheFramesProbability)
{
    std::vector<HeardAt> heard;
    morse::SignFrames signs([&](const Frame&, const HeardAt& at) { heard.push_back(at); });
    const std::string line = kPartialLine + "\n";
    // Position just past the marker. The signs from here on are the frame's digits; the marker and
    // the call before it keep full confidence and no shared risk.
    const std::size_t fields = line.find("QIRE") + 4;
    for (std::size_t i = 0; i < line.size(); ++i) {
        morse::DecodedSign sign;
        sign.Text = std::string(1, line[i]);
        sign.StartSeconds = 0.3 * static_cast<double>(i);
        sign.EndSeconds = sign.StartSeconds + 0.2;
        sign.Confidence = 1.0;
        // Each of the 22 digits gets the shared 0.9 multiplied into its own confidence. The line
        // has one "?" and one "B" among them, so two digits are less sure than the rest.
        if (i >= fields && line[i] != ' ' && line[i] != '\n') {
            sign.Shared = 0.9;
            sign.Confidence = 0.9 * (line[i] == '?' ? 0.5 : line[i] == 'B' ? 0.8 : 1.0);
        }
        signs.Feed(sign);
    }
    signs.Finish();
    ASSERT_EQ(heard.size(), 1u);
    // 0.9 x 0.5 x 0.8 = 0.36. Had the shared part been counted with each digit, 0.9 to the 22nd
    // power would have brought the result down to about 0.04.
    EXPECT_NEAR(heard.front().Confidence, 0.9 * 0.5 * 0.8, 1e-12);
}

// A frame from a recording whose text holds "?" is partial too, and carries
// the frame's probability: that of its signs together.
TEST(CliPartial, FrameFromSignsIsPartialWithItsProbability)
{
    std::vector<std::pair<Frame, HeardAt>> frames;
    morse::SignFrames signs([&](const Frame& frame, const HeardAt& heard) { frames.emplace_back(frame, heard); });
    double seconds = 0;
    for (char c : kPartialLine + "\n") {
        morse::DecodedSign sign;
        sign.Text = std::string(1, c);
        sign.StartSeconds = seconds;
        sign.EndSeconds = seconds + 0.2;
        seconds += 0.3;
        // The unread digit and the B of "B1" were the least sure.
        sign.Confidence = c == '?' ? 0.5 : c == 'B' ? 0.9 : 1.0;
        signs.Feed(sign);
    }
    signs.Finish();
    ASSERT_EQ(frames.size(), 1u);
    const auto& [frame, heard] = frames.front();
    EXPECT_EQ(frame.Record.State, FrameState::Partial);
    // Ten of the eleven fields are known, although only one sign was unread: a field with one
    // missing digit is lost as a whole.
    EXPECT_EQ(frame.Record.KnownFieldCount(), 10);
    EXPECT_DOUBLE_EQ(heard.Confidence, 0.5 * 0.9);

    // The CSV writer takes its channels from this table, so the table is filled before the writer
    // is made.
    ChannelTable channels;
    InitChannelTable(channels);
    CsvWriter writer(channels);
    std::string row;
    writer.Write(row, FrameRow{"pass.wav", frame.Number, frame.Record, &heard, std::nullopt});
    // The CR LF is cut off first. The utc is empty, so the row then ends with a comma and Fields
    // adds the last column; with the line end still there, that column would hold CR LF.
    const auto fields = Fields(row.substr(0, row.size() - 2));
    ASSERT_EQ(fields.size(), 23u) << row;
    EXPECT_EQ(fields[2], "partial");
    EXPECT_EQ(fields[6], "");
    // Confidence is written with four decimals, trailing zeros included.
    EXPECT_EQ(fields[21], "0.4500");
    EXPECT_EQ(fields[22], "");  // no time known
}

}  // namespace partial

}  // namespace
}  // namespace qire::cli
