// The frame report: its text byte for byte, the one-line report of a frame
// that was not decoded, and writing it without ever losing the old report.
#include "qire/telemetry/beacon_line.h"
#include "qire/output/frame_report.h"
#include "qire/output/report_file.h"

#include "qire/test/example_report.h"
#include "qire/test/file_size_limit.h"
#include "qire/test/files.h"
#include "qire/test/temp_dir_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace qire {
namespace {

namespace fs = std::filesystem;
using test::kExampleFrame;
using test::kExampleReport;
using test::ReadFile;

// Checks the text FrameReportText makes of a decoded line and how WriteFileAtomically puts a text
// on disk. The report tests pass a line through Decode and render its record with a freshly built
// channel table, so they share no state. The file tests work in the fixture's directory dir_: they
// write, read the bytes back and count the entries, which shows whether anything besides the
// report stayed there.
ChannelTable Channels()
{
    ChannelTable table;
    InitChannelTable(table);
    return table;
}

// A line that fails to decode still comes back as a record, and its state selects the one-line
// report.
FrameRecord Decode(const char* line)
{
    FrameRecord record;
    DecodeLine(line, LogSeparatorWord, record);
    return record;
}

TEST(FrameReport, ExampleFrameByteForByte)
{
    const FrameRecord record = Decode(kExampleFrame.data());
    EXPECT_EQ(FrameReportText(Channels(), record, 1, "."), kExampleReport);
}

TEST(FrameReport, UndeployedEntryIsNotCut)
{
    // All eleven bytes are zero, which gives UNDEPLOYED. That word fills the ten columns to which
    // words such as FLIGHT are padded, so the bar stands one column further right here. The last
    // argument is the decimal separator, hence -67,84.
    const std::string text = FrameReportText(Channels(), Decode("QIRE 00 00 00 00 00 00 00 00 00 00 00"), 1, ",");
    EXPECT_NE(text.find("Antenna Deployment : UNDEPLOYED  | PDA                : OFF      \r\n"),
              std::string::npos);
    EXPECT_NE(text.find("Temp Comm Board    : -67,84 \u00B0C\r\n"), std::string::npos);
}

TEST(FrameReport, FrameNotDecodedIsOneLine)
{
    EXPECT_EQ(FrameReportText(Channels(), Decode("QIRE 01 02"), 7, "."), "Frame 7 is incomplete: QIRE0102\r\n");
    // All eleven bytes are present, but the T in 1T is no hex digit: garbled, not incomplete. Both
    // one-line reports drop the spaces of the text.
    EXPECT_EQ(FrameReportText(Channels(), Decode("QIRE 00 8A D0 91 86 7F 95 5C 48 1T E0"), 2, "."),
              "Frame 2 is garbled: QIRE008AD091867F955C481TE0\r\n");
}

TEST(FrameReport, PartialFrameWritesQuestionMarksWhereUnknown)
{
    // The example frame with its 5 Volts field and its satellite status byte lost.
    const std::string text =
        FrameReportText(Channels(), Decode("QIRE 89 C? AD 91 ?8 2D 2E A0 50 B4 E2"), 4, ".");
    std::string expected(kExampleReport);
    // Changes the first match only. ASSERT_NE leaves just the lambda, so a text not found fails
    // the test while later replacements still run.
    const auto replace = [&](std::string_view from, std::string_view to) {
        const std::size_t at = expected.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        expected.replace(at, from.size(), to);
    };
    // One unreadable digit loses the whole byte: C? hides 5 Volts, and ?8 hides the status byte
    // 48, in binary 01001000.
    replace("5 Volts            : 5.00 V", "5 Volts            : ? V");
    replace("- Satellite Status   (01001000) ---  |", "- Satellite Status   (?) ---    |");
    // DISABLED is listed three times because each call changes one cell, which then no longer
    // matches, so the next call finds the following one.
    for (std::string_view word : {"FLIGHT    ", "ENABLED   ", "DISABLED  ", "DISABLED  ", "DEPLOYED  ", "DISABLED  ",
                                  "DIGI OFF  "})
        replace(std::string(": ") + std::string(word) + " |", ": ?          |");
    EXPECT_EQ(text, expected);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 22);
}

using ReportFileTest = test::TempDirTest;

TEST_F(ReportFileTest, ReplacesTheWholeFile)
{
    const fs::path path = dir_ / "pass1.info";
    ASSERT_TRUE(WriteFileAtomically(path.string(), std::string(5000, 'x')));
    // This text has 7 bytes: overwriting in place without truncating would leave 4993 old ones
    // after it.
    ASSERT_TRUE(WriteFileAtomically(path.string(), "short\r\n"));
    EXPECT_EQ(ReadFile(path), "short\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "no temporary file left";
}

// Names are bytes: a report name of up to 255 bytes (the usual limit of one
// name), in UTF-8 or not, is written, and no temporary file stays beside it.
TEST_F(ReportFileTest, LongAndNonUtf8NamesAreWritten)
{
    struct Case {
        const char* name;
        std::string fileName;
    };
    // With .info the first three names have 240, 250 and 255 bytes, so a temporary name that only
    // lengthened the last would pass the limit. E9 alone is not valid UTF-8; C3 A9 is.
    const Case cases[] = {
        {"Bytes240", std::string(235, 'a') + ".info"},
        {"Bytes250", std::string(245, 'b') + ".info"},
        {"Bytes255", std::string(250, 'c') + ".info"},
        {"Latin1", "caf\xE9.info"},
        {"Utf8", "caf\xC3\xA9.info"},
    };
    for (const Case& c : cases) {
        const std::string path = dir_.string() + "/" + c.fileName;
        const FileResult result = WriteFileAtomically(path, "report\r\n");
        EXPECT_TRUE(result) << c.name << ": " << FileResultText(result);
        EXPECT_EQ(ReadFile(path), "report\r\n") << c.name;
        ASSERT_TRUE(WriteFileAtomically(path, "again\r\n")) << c.name;
        EXPECT_EQ(ReadFile(path), "again\r\n") << c.name;
        // With the report removed, whatever is still in the directory is a leftover.
        fs::remove(path);
        EXPECT_TRUE(fs::is_empty(dir_)) << c.name << ": no temporary file left";
    }
}

TEST_F(ReportFileTest, FailureNamesTheFileAndReason)
{
    const fs::path path = dir_ / "missing" / "pass1.info";
    const FileResult result = WriteFileAtomically(path.string(), "x");
    const std::string text = FileResultText(result);
    EXPECT_FALSE(result);
    EXPECT_NE(text.find(path.string()), std::string::npos) << text;
    EXPECT_NE(text.find("No such file or directory"), std::string::npos) << text;
}

TEST_F(ReportFileTest, ReportPathThatIsADirectoryFails)
{
    fs::create_directory(dir_ / "temp.info");
    EXPECT_FALSE(WriteFileAtomically((dir_ / "temp.info").string(), "x"));
    EXPECT_TRUE(fs::is_directory(dir_ / "temp.info"));
}

// A write that fails half way (here: the file size limit, which binds root
// too) leaves the previous report whole and no temporary file behind.
TEST_F(ReportFileTest, FailedWriteKeepsThePreviousReport)
{
    const fs::path path = dir_ / "pass1.info";
    ASSERT_TRUE(WriteFileAtomically(path.string(), kExampleReport));

    // Declared outside the block so that the limit object is gone before the checks run.
    FileResult result;
    {
        const test::FileSizeLimit limit;
        result = WriteFileAtomically(path.string(), std::string(1000, 'y'));
    }

    EXPECT_FALSE(result);
    EXPECT_EQ(ReadFile(path), kExampleReport);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace qire
