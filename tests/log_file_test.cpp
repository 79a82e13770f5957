// Loading log files: report path, line ends, separators, failures that keep
// the last good load.
#include "qire/loading/log_loading.h"
#include "qire/output/frame_report.h"
#include "qire/output/report_file.h"

#include "qire/test/files.h"
#include "qire/test/temp_dir_fixture.h"
#include "qire/test/text_bytes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace qire {
namespace {

namespace fs = std::filesystem;

struct ReportPathCase {
    const char* name;
    const char* log;
    const char* report;
};

class ReportPathTest : public testing::TestWithParam<ReportPathCase> {};

TEST_P(ReportPathTest, BesideTheLog)
{
    EXPECT_EQ(ReportPathFor(GetParam().log), GetParam().report);
}

// The name is cut at its first dot, so "pass1.2026.txt" gives "pass1.info", but a leading dot
// belongs to the name and dots in directories do not count. A log already ending in ".info" gets a
// second ".info", which keeps the report's path apart from the log's own.
const ReportPathCase kReportPathCases[] = {
    {"Extension", "/logs/pass1.txt", "/logs/pass1.info"},
    {"DotInDirectory", "/my.logs/pass1.txt", "/my.logs/pass1.info"},
    {"NoExtension", "/logs/pass1", "/logs/pass1.info"},
    {"DotInDirectoryNoExtension", "/my.logs/pass1", "/my.logs/pass1.info"},
    {"TwoDots", "/logs/pass1.2026.txt", "/logs/pass1.info"},
    {"LogIsInfoFile", "/logs/pass1.info", "/logs/pass1.info.info"},
    {"HiddenFile", "/logs/.pass", "/logs/.pass.info"},
    {"HiddenFileWithExtension", "/logs/.pass.txt", "/logs/.pass.info"},
    {"RelativeName", "pass1.txt", "pass1.info"},
};

INSTANTIATE_TEST_SUITE_P(Paths, ReportPathTest, testing::ValuesIn(kReportPathCases),
                         [](const testing::TestParamInfo<ReportPathCase>& info) {
                             // GoogleTest builds the test's name from this string, so case names
                             // must be unique and hold no blanks or punctuation.
                             return std::string(info.param.name);
                         });

// Both samples carry eleven two-digit fields after the marker; kFrame2 lacks the "DE QX0TLM" in
// front, so tests using the pair cover both openings.
const char* kFrame1 = "DE QX0TLM QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2";
const char* kFrame2 = "QIRE 01 02 03 04 05 06 07 08 09 0A 0B";

class LogFileTest : public test::TempDirTest {
protected:
    std::string Write(const char* name, const std::string& content)
    {
        const fs::path path = dir_ / name;
        test::WriteFile(path, content);
        return path.string();
    }

    static std::string Read(const std::string& path) { return test::ReadFile(path); }

    // A good load to fall back on.
    void LoadGood()
    {
        // ASSERT_TRUE leaves the enclosing function with a plain return, so this helper has to
        // stay void.
        ASSERT_TRUE(LoadLogFile(state_, Write("good.txt", std::string(kFrame1) + "\r\n" + kFrame2 + "\r\n")));
    }

    // Checks the count, a decoded frame and the report path, which a failed load could each have
    // overwritten. The path tells the loads apart: it must still come from "good.txt", not from
    // the file that failed.
    void ExpectGoodLoadKept()
    {
        EXPECT_EQ(state_.FrameCount, 2);
        EXPECT_TRUE(state_.FrameStore(2).Decoded());
        EXPECT_EQ(state_.ReportPath, (dir_ / "good.info").string());
    }

    // GoogleTest builds a new fixture for each test, so no load carries over between tests; loads
    // within one test follow each other on this same state.
    TelemetryState state_;
};

TEST_F(LogFileTest, MiddleFrameTooShortIsCountedNotDecoded)
{
    // The second line runs its last fields together as "0B0C0D" after ten proper ones. It still
    // takes number 2, and the blank line after it takes none, so the last frame is number 3.
    const std::string log = Write("pass1.txt", std::string(kFrame1) + "\r\nQIRE 01 02 03 04 05 06 07 08 09 0A 0B0C0D\r\n" +
                                                   "\r\n" + kFrame2 + "\r\n");
    ASSERT_TRUE(LoadLogFile(state_, log));
    EXPECT_EQ(state_.FrameCount, 3);
    EXPECT_TRUE(state_.FrameStore(1).Decoded());
    EXPECT_EQ(state_.FrameStore(2).State, FrameState::Incomplete);
    EXPECT_TRUE(state_.FrameStore(3).Decoded());
    EXPECT_EQ(state_.ReportPath, (dir_ / "pass1.info").string());
    EXPECT_EQ(Read(state_.ReportPath), ProvisionalReportHeader());
    // Pins the header's end: from the first '=' on there are exactly 61 of them, then a line end
    // and an empty line.
    EXPECT_EQ(ProvisionalReportHeader().substr(ProvisionalReportHeader().find('=')), std::string(61, '=') + "\r\n\r\n");
}

TEST_F(LogFileTest, SeparatorWithBlankStaysInLogLines)
{
    // The two lines differ in one blank: " HIHI" after the fields is taken as the separator and
    // the frame decodes, while " HI HI" leaves its frame Incomplete.
    ASSERT_TRUE(LoadLogFile(state_, Write("sep.txt", std::string(kFrame2) + " HI HI\r\n" + kFrame2 + " HIHI\r\n")));
    EXPECT_EQ(state_.FrameCount, 2);
    EXPECT_EQ(state_.FrameStore(1).State, FrameState::Incomplete);
    EXPECT_TRUE(state_.FrameStore(2).Decoded());
}

TEST_F(LogFileTest, EveryLineEndSeparatesLines)
{
    for (const char* end : {"\n", "\r", "\r\n"}) {
        // The last frame has no line end after it, so the count of 3 also shows that an unfinished
        // last line is loaded.
        const std::string content = std::string(kFrame1) + end + kFrame2 + end + kFrame1;
        ASSERT_TRUE(LoadLogFile(state_, Write("ends.txt", content)));
        EXPECT_EQ(state_.FrameCount, 3);
        EXPECT_TRUE(state_.FrameStore(3).Decoded());
    }
}

TEST_F(LogFileTest, EmptyFileIsALoadWithNoFrame)
{
    // Starting from two frames makes the count of 0 mean something: the empty file replaced the
    // earlier load, rather than leaving a fresh state untouched.
    LoadGood();
    ASSERT_TRUE(LoadLogFile(state_, Write("empty.txt", "")));
    EXPECT_EQ(state_.FrameCount, 0);
    EXPECT_FALSE(state_.FrameStore(1).Decoded());
}

TEST_F(LogFileTest, FailuresKeepTheLastGoodLoad)
{
    LoadGood();
    fs::create_directory(dir_ / "folder.txt");
    // Nothing ever writes to this pipe, and a plain blocking open for reading would wait for a
    // writer, so the loader has to refuse it without getting stuck.
    mkfifo((dir_ / "pipe.txt").c_str(), 0600);
    // A regular file whose every read fails: this process's memory at address 0.
    fs::create_symlink("/proc/self/mem", dir_ / "unreadable.txt");

    // Three of the reasons are the system's own error texts; "not a regular file" is the loader's
    // wording.
    struct Failure {
        std::string path;
        const char* reason;
    };
    const Failure failures[] = {
        {(dir_ / "missing.txt").string(), "No such file or directory"},
        {(dir_ / "folder.txt").string(), "Is a directory"},
        {(dir_ / "pipe.txt").string(), "not a regular file"},
        {(dir_ / "unreadable.txt").string(), "Input/output error"},
    };
    for (const Failure& f : failures) {
        const FileResult result = LoadLogFile(state_, f.path).Log;
        const std::string text = FileResultText(result);
        EXPECT_FALSE(result) << f.path;
        // Drops the four characters of ".txt", so the message must hold the path up to the
        // extension.
        EXPECT_NE(text.find(f.path.substr(0, f.path.size() - 4)), std::string::npos) << text;
        EXPECT_NE(text.find(f.reason), std::string::npos) << text;
        // The same state goes through all four failures, so checking inside the loop shows which
        // one damaged the load.
        ExpectGoodLoadKept();
    }
    EXPECT_FALSE(fs::exists(dir_ / "missing.info")) << "no report for a log that cannot be opened";
}


// A byte-order mark neither loses the first frame nor shifts the numbers;
// UTF-16 with a mark is read as text; NUL-heavy bytes without a mark are
// refused as no text and the last good load stays.
TEST_F(LogFileTest, EncodingsOfTheLog)
{
    const std::string text = std::string(kFrame1) + "\r\n" + kFrame2 + "\r\n";
    struct Case {
        const char* name;
        std::string content;
        bool loads;
    };
    // Plain ASCII in UTF-16 has a NUL as every second byte. Without a mark it therefore looks like
    // the block of NULs in the last case, and both are refused; with a mark the same bytes load.
    const Case cases[] = {
        {"Utf8Mark", "\xEF\xBB\xBF" + text, true},
        // UTF-16 as a Windows editor saves it: each character's low byte first.
        {"Utf16LittleEndian", test::Utf16(text, true), true},
        {"Utf16BigEndian", test::Utf16(text, false), true},
        {"Utf16WithoutMark", test::Utf16(text, true, false), false},
        {"NulBytes", std::string(4096, '\0'), false},
    };
    for (const Case& c : cases) {
        // Needed in every round: a case that loads leaves the report path at "encoded.info", and
        // ExpectGoodLoadKept in a later round would then fail.
        LoadGood();
        const std::string log = Write("encoded.txt", c.content);
        const FileResult result = LoadLogFile(state_, log).Log;
        if (c.loads) {
            EXPECT_TRUE(result) << c.name << ": " << FileResultText(result);
            EXPECT_EQ(state_.FrameCount, 2) << c.name;
            // The text starts at the marker, without the "DE QX0TLM" before it and without any
            // byte left over from the mark or the encoding.
            EXPECT_EQ(state_.FrameStore(1).Text, "QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2") << c.name;
            EXPECT_TRUE(state_.FrameStore(2).Decoded()) << c.name;
        } else {
            EXPECT_EQ(result.Error, NotText) << c.name;
            EXPECT_EQ(FileResultText(result),
                      "Cannot read '" + log + "': does not look like text (many NUL bytes, no byte-order mark)");
            ExpectGoodLoadKept();
        }
    }
}

// A line over 64 MiB (an endless line, a device) fails the load with its
// line number instead of growing without bound; the last good load stays.
TEST_F(LogFileTest, LineOverTheLimitFailsTheLoad)
{
    LoadGood();
    const std::string log = (dir_ / "long.txt").string();
    {
        // The inner block closes the stream, so everything is flushed to disk before the load.
        // Binary mode keeps the line ends exactly as written.
        std::ofstream out(log, std::ios::binary);
        out << kFrame1 << "\r\n" << kFrame2 << "\n";
        // 64 blocks of 1 MiB fill the line to exactly 64 MiB, and the single "x" written after
        // them takes it one byte over the limit.
        const std::string block(1 << 20, 'x');
        for (int i = 0; i < 64; ++i)
            out << block;
        out << "x\r\n" << kFrame2 << "\r\n";
    }
    const FileResult result = LoadLogFile(state_, log).Log;
    EXPECT_FALSE(result);
    EXPECT_EQ(result.Error, LineTooLong);
    // Lines count from 1, and the CR LF after the first frame counts as one line end, not two;
    // otherwise this would be 4.
    EXPECT_EQ(result.Line, 3);
    EXPECT_EQ(FileResultText(result), "Cannot read '" + log + "': line 3 is longer than 64 MiB");
    ExpectGoodLoadKept();
}

// The caller sees every chunk's progress against the file's size, and a
// caller that says stop ends the read with Cancelled and keeps its load.
TEST_F(LogFileTest, ProgressIsSeenAndAStopKeepsTheLoad)
{
    std::string content;
    // Each line is 37 characters plus CR LF, so the loop stops after 5252 lines, at 204828 bytes.
    // The file must be long enough for at least two progress calls, as the stop below comes on the
    // second.
    while (content.size() < 200 * 1024)
        content += std::string(kFrame2) + "\r\n";
    const std::string log = Write("long.txt", content);

    Load whole(log, FrameStore::Capacity);
    std::vector<std::uint64_t> seen;
    std::uint64_t total = 0;
    ASSERT_TRUE(LoadLogFile(log, whole, [&](std::uint64_t done, std::uint64_t size) {
        seen.push_back(done);
        total = size;
        return true;
    }));
    EXPECT_EQ(total, content.size());
    ASSERT_GE(seen.size(), 2u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // The last call reports the full size, so a progress display ends at 100 percent.
    EXPECT_EQ(seen.back(), content.size());

    Load kept(log, FrameStore::Capacity);
    // Gives this load one frame of its own first, so that a count of 1 after the cancelled read
    // proves that nothing from the long log got in.
    ASSERT_TRUE(LoadLogFile(Write("one.txt", std::string(kFrame1) + "\r\n"), kept));
    int calls = 0;
    // The first call makes calls 1 and returns true, the second makes it 2 and returns false,
    // which asks for the stop.
    const FileResult result = LoadLogFile(log, kept, [&](std::uint64_t, std::uint64_t) { return ++calls < 2; }).Log;
    EXPECT_EQ(result.Error, Cancelled);
    EXPECT_EQ(calls, 2) << "no chunk read after the stop";
    EXPECT_EQ(FileResultText(result), "Cannot read '" + log + "': cancelled");
    EXPECT_EQ(kept.FrameCount(), 1);
}

TEST_F(LogFileTest, LogIsNeverWritten)
{
    const std::string content = std::string(kFrame1) + "\r\n";
    // The log itself has the name that a log "pass1.txt" would give its report, so replacing the
    // extension here would put the report over the log.
    const std::string log = Write("pass1.info", content);
    ASSERT_TRUE(LoadLogFile(state_, log));
    EXPECT_EQ(Read(log), content);
    EXPECT_EQ(state_.ReportPath, log + ".info");
}

struct ReportNameCase {
    const char* name;
    // Puts something at the report's name "pass1.info" beside the log `log`.
    void (*place)(const fs::path& report, const fs::path& log);
    ReportResult::Outcome outcome;

    // GoogleTest finds this function by argument lookup and prints the case's name in messages,
    // instead of the raw bytes of the struct.
    friend void PrintTo(const ReportNameCase& c, std::ostream* out) { *out << c.name; }
};

void Nothing(const fs::path&, const fs::path&) {}
void WriteText(const fs::path& report, const std::string& text)
{
    test::WriteFile(report, text);
}

// LogFileTest already brings in testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would add a second testing::Test base.
class ReportNameTest : public LogFileTest, public testing::WithParamInterface<ReportNameCase> {};

// Whatever has the report's name, the frames load and the log keeps every
// byte; only one of our own reports is replaced, anything else stays as it was.
TEST_P(ReportNameTest, OnlyOurOwnReportIsReplaced)
{
    const std::string content = std::string(kFrame1) + "\r\n" + kFrame2 + "\r\n";
    const std::string log = Write("pass1.txt", content);
    const fs::path report = dir_ / "pass1.info";
    GetParam().place(report, log);
    const bool wasDirectory = fs::is_directory(report);
    // A directory or a missing name has no content to read, and reading a pipe without a writer
    // would block, so these count as empty. symlink_status looks at the name itself, not at what a
    // link points to.
    const std::string before = wasDirectory || !fs::exists(fs::symlink_status(report)) || fs::is_fifo(report) ? "" : Read(report);

    const LogLoadResult result = LoadLogFile(state_, log);

    // The result is true whenever the log loaded, even if the report was refused or failed; the
    // report's fate is told apart in Report.Done.
    ASSERT_TRUE(result) << FileResultText(result.Log);
    EXPECT_EQ(state_.FrameCount, 2);
    EXPECT_TRUE(state_.FrameStore(2).Decoded());
    // Matters most for the two link cases, where writing through the report's name would change
    // the log's own bytes.
    EXPECT_EQ(Read(log), content);
    EXPECT_EQ(result.Report.Done, GetParam().outcome);
    if (GetParam().outcome == ReportResult::Outcome::Written) {
        // Does not follow links, so a link left at the report's name would fail here even if it
        // led to a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(report)));
        EXPECT_EQ(Read(report.string()), ProvisionalReportHeader());
        return;
    }
    EXPECT_EQ(result.Report.Path, report.string());
    EXPECT_EQ(fs::is_directory(report), wasDirectory);
    if (!wasDirectory && !fs::is_fifo(report)) {
        EXPECT_EQ(Read(report.string()), before) << "left as it was";
    }
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << "no temporary file left";
}

// An empty file counts as ours, and so does a text opening like one of our reports. "Frame 12 is
// garbled" is recognised while "Frame is garbled" is not, as the number is missing. A directory
// gives Failed, not NotOurs.
const ReportNameCase kReportNameCases[] = {
    {"Nothing", &Nothing, ReportResult::Outcome::Written},
    {"OurProvisionalHeader", [](const fs::path& r, const fs::path&) { WriteText(r, ProvisionalReportHeader()); },
     ReportResult::Outcome::Written},
    {"OurFrameReport", [](const fs::path& r, const fs::path&) { WriteText(r, "DTMF Command       : 0.00 \r\n3.3 Volts"); },
     ReportResult::Outcome::Written},
    {"OurOneLineReport", [](const fs::path& r, const fs::path&) { WriteText(r, "Frame 12 is garbled: QIRE89\r\n"); },
     ReportResult::Outcome::Written},
    {"EmptyFile", [](const fs::path& r, const fs::path&) { WriteText(r, ""); }, ReportResult::Outcome::Written},
    {"UnrelatedFile", [](const fs::path& r, const fs::path&) { WriteText(r, "Notes on the pass of 30 November\n"); },
     ReportResult::Outcome::NotOurs},
    {"FrameWithoutNumber", [](const fs::path& r, const fs::path&) { WriteText(r, "Frame is garbled\n"); },
     ReportResult::Outcome::NotOurs},
    {"ReadOnlyReport",
     [](const fs::path& r, const fs::path&) {
         // The content is our own header, so the permissions alone make the difference. It has to
         // be written before they are taken away.
         WriteText(r, ProvisionalReportHeader());
         fs::permissions(r, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
     },
     ReportResult::Outcome::ReadOnly},
    {"SymbolicLinkToTheLog", [](const fs::path& r, const fs::path& log) { fs::create_symlink(log, r); },
     ReportResult::Outcome::NotOurs},
    {"HardLinkToTheLog", [](const fs::path& r, const fs::path& log) { fs::create_hard_link(log, r); },
     ReportResult::Outcome::NotOurs},
    {"Fifo", [](const fs::path& r, const fs::path&) { ASSERT_EQ(mkfifo(r.c_str(), 0600), 0); },
     ReportResult::Outcome::NotOurs},
    {"Directory", [](const fs::path& r, const fs::path&) { fs::create_directory(r); }, ReportResult::Outcome::Failed},
};

INSTANTIATE_TEST_SUITE_P(Reports, ReportNameTest, testing::ValuesIn(kReportNameCases),
                         [](const testing::TestParamInfo<ReportNameCase>& info) { return std::string(info.param.name); });

// Binary bytes and NUL bytes are text like any other: lines without the
// marker are passed over, and a NUL read in place of a sign garbles its frame.
TEST_F(LogFileTest, BinaryAndNulBytesAroundFrames)
{
    std::string junk;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop. The bytes include LF and CR, so the junk itself falls into several lines.
    for (int b = 0; b < 256; ++b)
        junk += static_cast<char>(b);
    // The length is given because a plain C string would end at the NUL. The NUL stands where the
    // "D" of "2D" was, so the line keeps its 37 characters.
    const std::string nulForSign("QIRE 89 CF AD 91 48 2\0 2E A0 50 B4 E2", 37);
    // Holds six NULs in 643 bytes, few enough that the log is still read as text, unlike the
    // all-NUL file in EncodingsOfTheLog.
    const std::string content = junk + "\r\n" + kFrame1 + "\r\n" + nulForSign + "\n" + std::string(3, '\0') + "\n" +
                                std::string(junk.rbegin(), junk.rend()) + "\n" + kFrame2;
    const std::string log = Write("binary.txt", content);

    ASSERT_TRUE(LoadLogFile(state_, log));
    EXPECT_EQ(state_.FrameCount, 3);
    EXPECT_TRUE(state_.FrameStore(1).Decoded());
    EXPECT_EQ(state_.FrameStore(2).State, FrameState::Garbled);
    // The marker and 22 digits make 26 characters, the NUL included. The literal is split because
    // "\02" would be read as a single octal escape.
    EXPECT_EQ(state_.FrameStore(2).Text, std::string("QIRE89CFAD91482\0" "2EA050B4E2", 26));
    EXPECT_TRUE(state_.FrameStore(3).Decoded());
    EXPECT_EQ(Read(log), content);
}

// A whole pass without a single line break is one line: one frame marker,
// not decoded, holding everything that was received; the next line decodes.
TEST_F(LogFileTest, MegabyteLineWithoutLineBreakIsOneIncompleteFrame)
{
    constexpr int kFrames = 25000;  // about 1.3 MB
    std::string line;
    for (int i = 0; i < kFrames; ++i)
        line += std::string(kFrame1) + " HIHI ";
    ASSERT_TRUE(LoadLogFile(state_, Write("endless.txt", line + "\n" + kFrame2)));

    EXPECT_EQ(state_.FrameCount, 2);
    EXPECT_EQ(state_.FrameStore(1).State, FrameState::Incomplete);
    // Every repeat adds the marker and its digits, while blanks, "DE QX0TLM" and "HIHI" are left
    // out, so 25000 repeats make 650000 characters. Unlike the text of a decoded frame, this one
    // has no blanks.
    std::string received;
    for (int i = 0; i < kFrames; ++i)
        received += "QIRE89CFAD91482D2EA050B4E2";
    EXPECT_EQ(state_.FrameStore(1).Text, received);
    EXPECT_TRUE(state_.FrameStore(2).Decoded());
}

}  // namespace
}  // namespace qire
