// The frame report: its text byte for byte, the one-line report of a frame
// that was not decoded, and writing it without ever losing the old report.
#include "decoder/beacon_line.h"
#include "output/frame_report.h"
#include "output/report_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>

namespace qire {
namespace {

namespace fs = std::filesystem;

ChannelTable Channels()
{
    ChannelTable table;
    InitChannelTable(table);
    return table;
}

FrameRecord Decode(const char* line)
{
    FrameRecord record;
    DecodeLine(line, LogSeparatorWord, record);
    return record;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const char* const kExampleReport =
    "DTMF Command       : 0.00 \r\n"
    "3.3 Volts          : 3.31 V\r\n"
    "5 Volts            : 5.00 V\r\n"
    "Battery Voltage    : 4.18 V\r\n"
    "Main Bus Voltage   : 5.25 V\r\n"
    "Temp Comm Board    : 19.12 \u00B0C\r\n"
    "Temp Battery       : 21.06 \u00B0C\r\n"
    "Battery Current    : 349.16 mA\r\n"
    "144 MHz S-Meter    : -107.82 dBm\r\n"
    "1.2 GHz S-Meter    : -113.20 dBm\r\n"
    "\r\n"
    "- Satellite Status   (01001000) ---  | - FET Status  (11100010) ----------\r\n"
    "\r\n"
    "Satellite Mode     : FLIGHT     | APD3.3A            : ON       \r\n"
    "USB Enable         : ENABLED    | APD3.3B            : ON       \r\n"
    "RX Mutual Monitor  : DISABLED   | APD Main           : ON       \r\n"
    "TX Mutual Monitor  : DISABLED   | DAQ                : OFF      \r\n"
    "Antenna Deployment : DEPLOYED   | PDA                : OFF      \r\n"
    "DTMF Permission    : DISABLED   | TH-59 (1.2 GHz Up) : OFF      \r\n"
    "Digipeater Mode    : DIGI OFF   | CW (430MHz Beacon) : ON       \r\n"
    "                                | DJ-C5 (430MHz FM)  : OFF      \r\n"
    "\r\n";

TEST(FrameReport, ExampleFrameByteForByte)
{
    const FrameRecord record = Decode("QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2");
    EXPECT_EQ(FrameReportText(Channels(), record, 1, "."), kExampleReport);
}

TEST(FrameReport, UndeployedEntryIsNotCut)
{
    const std::string text = FrameReportText(Channels(), Decode("QIRE 00 00 00 00 00 00 00 00 00 00 00"), 1, ",");
    EXPECT_NE(text.find("Antenna Deployment : UNDEPLOYED  | PDA                : OFF      \r\n"),
              std::string::npos);
    EXPECT_NE(text.find("Temp Comm Board    : -67,84 \u00B0C\r\n"), std::string::npos);
}

TEST(FrameReport, FrameNotDecodedIsOneLine)
{
    EXPECT_EQ(FrameReportText(Channels(), Decode("QIRE 01 02"), 7, "."), "Frame 7 is incomplete: QIRE0102\r\n");
    EXPECT_EQ(FrameReportText(Channels(), Decode("QIRE 00 8A D0 91 86 7F 95 5C 48 1T E0"), 2, "."),
              "Frame 2 is garbled: QIRE008AD091867F955C481TE0\r\n");
}

class ReportFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() /
               ("qire-report-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

TEST_F(ReportFileTest, ReplacesTheWholeFile)
{
    const fs::path path = dir_ / "pass1.info";
    ASSERT_TRUE(WriteFrameReport(path.string(), std::string(5000, 'x')));
    ASSERT_TRUE(WriteFrameReport(path.string(), "short\r\n"));
    EXPECT_EQ(ReadFile(path), "short\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "no temporary file left";
}

TEST_F(ReportFileTest, FailureNamesTheFileAndReason)
{
    const fs::path path = dir_ / "missing" / "pass1.info";
    const WriteResult result = WriteFrameReport(path.string(), "x");
    EXPECT_FALSE(result);
    EXPECT_NE(result.Error.find(path.string()), std::string::npos) << result.Error;
    EXPECT_NE(result.Error.find("No such file or directory"), std::string::npos) << result.Error;
}

TEST_F(ReportFileTest, ReportPathThatIsADirectoryFails)
{
    fs::create_directory(dir_ / "temp.info");
    EXPECT_FALSE(WriteFrameReport((dir_ / "temp.info").string(), "x"));
    EXPECT_TRUE(fs::is_directory(dir_ / "temp.info"));
}

// A write that fails half way (here: the file size limit, which binds root
// too) leaves the previous report whole and no temporary file behind.
TEST_F(ReportFileTest, FailedWriteKeepsThePreviousReport)
{
    const fs::path path = dir_ / "pass1.info";
    ASSERT_TRUE(WriteFrameReport(path.string(), kExampleReport));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const WriteResult result = WriteFrameReport(path.string(), std::string(1000, 'y'));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(result);
    EXPECT_EQ(ReadFile(path), kExampleReport);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace qire
