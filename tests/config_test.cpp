// The settings file: line rules, keys, case, and files that cannot be read.
#include "qire/input/config_file.h"

#include "qire/test/temp_dir_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace qire {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Checks how settings text changes a ConfigSettings that already holds defaults, first from
// strings in memory and then from real files. Each table row passes its content to ApplyConfigText
// and compares both settings, so a row about one key also shows that the other stayed put. The
// file tests write into the fixture's directory, close the file and only then call ReadConfig.
// Their expectations cover what a string can't show: paths that give no text, junk bytes, and
// sizes in the megabytes.
struct ConfigCase {
    const char* name;
    std::string content;
    const char* imagePath;  // expected; the default is "/prog/"
    bool showButton;
};

class ConfigTextTest : public testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigTextTest, Applies)
{
    // Both fields start at the defaults, so a row that expects "/prog/" and true says that its
    // text changed nothing.
    ConfigSettings settings{"/prog/", true};
    ApplyConfigText(GetParam().content, settings);
    EXPECT_EQ(settings.ImagePath, GetParam().imagePath);
    EXPECT_EQ(settings.ShowPictureButton, GetParam().showButton);
}

// An empty value depends on the key: "IMAGE_PATH=" leaves "/prog/", while "SCREENSHOT=" turns the
// button off. Rows with NUL bytes need the s suffix, because a std::string made from a plain
// literal ends at the first NUL.
const ConfigCase kConfigCases[] = {
    {"ImagePathKeepsCaseKeyAnyCase", "image_path = /home/u/Pics/\r\n", "/home/u/Pics/", true},
    {"ImagePathGetsClosingSeparator", "IMAGE_PATH=/data/shots\r\n", "/data/shots/", true},
    {"EmptyImagePathIsNoSetting", "IMAGE_PATH=\r\n", "/prog/", true},
    {"ScreenshotYesAnyCase", "SCREENSHOT=yes\r\n", "/prog/", true},
    {"ScreenshotNo", "SCREENSHOT=NO\r\n", "/prog/", false},
    {"ScreenshotEmpty", "SCREENSHOT=\r\n", "/prog/", false},
    {"CommentChangesNothing", "# IMAGE_PATH=/x/\r\n#SCREENSHOT=NO\r\n", "/prog/", true},
    {"LineWithoutEqualsSkipped", "IMAGE_PATH /x/\r\nSCREENSHOT\r\n", "/prog/", true},
    {"UnknownKeyIgnored", "COLOUR=red\r\n", "/prog/", true},
    {"LastOccurrenceWins", "SCREENSHOT=NO\r\nIMAGE_PATH=/a/\r\nSCREENSHOT=YES\r\nIMAGE_PATH=/b/\r\n", "/b/", true},
    {"ValueAfterFirstEquals", "IMAGE_PATH = /a=b/ \r\n", "/a=b/", true},
    {"TrailingTabNotInImagePath", "IMAGE_PATH=/pics\t\r\n", "/pics/", true},
    {"BlanksAndTabsAroundKeyAndValue", "\t IMAGE_PATH \t= \t/my pics/ \t \r\nSCREENSHOT=NO\t", "/my pics/", false},
    {"CrOnlyAndLfOnlyLines", "SCREENSHOT=NO\rIMAGE_PATH=/cr/\nSCREENSHOT=YES", "/cr/", true},
    {"BlankBeforeHashIsNoComment", " # =x\r\n", "/prog/", true},
    {"EmptyFile", "", "/prog/", true},
    {"Utf8MarkKeepsTheFirstLine", "\xEF\xBB\xBFSCREENSHOT=NO\r\n", "/prog/", false},
    {"Utf16LittleEndianWithMark", "\xFF\xFES\0C\0R\0E\0E\0N\0S\0H\0O\0T\0=\0N\0O\0"s, "/prog/", false},
    {"NoTextChangesNothing", "SCREENSHOT=NO\0\0\0\0\0\0\0\0\0\0"s, "/prog/", true},
};

// The names become part of the test names, so googletest needs them unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Lines, ConfigTextTest, testing::ValuesIn(kConfigCases),
                         [](const testing::TestParamInfo<ConfigCase>& info) { return std::string(info.param.name); });

class ConfigFileTest : public test::TempDirTest {
protected:
    // googletest builds a new fixture for each test, so no test sees settings left by another.
    ConfigSettings settings_{"/prog/", true};
};

TEST_F(ConfigFileTest, ReadsTheFile)
{
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before ReadConfig opens it.
    std::ofstream(dir_ / "conf.ini", std::ios::binary) << "IMAGE_PATH=/pics\r\nSCREENSHOT=no\r\n";
    ReadConfig((dir_ / "conf.ini").string(), settings_);
    EXPECT_EQ(settings_.ImagePath, "/pics/");
    EXPECT_FALSE(settings_.ShowPictureButton);
}

TEST_F(ConfigFileTest, MarkedFileKeepsItsFirstLine)
{
    std::ofstream(dir_ / "conf.ini", std::ios::binary) << "\xEF\xBB\xBFIMAGE_PATH=/pics\r\n";
    ReadConfig((dir_ / "conf.ini").string(), settings_);
    EXPECT_EQ(settings_.ImagePath, "/pics/");
}

// A fifo with no writer would block a blocking open for ever: it is not
// read at all, like a directory.
TEST_F(ConfigFileTest, MissingFileDirectoryOrFifoChangesNothing)
{
    ReadConfig((dir_ / "conf.ini").string(), settings_);
    fs::create_directory(dir_ / "dir.ini");
    ReadConfig((dir_ / "dir.ini").string(), settings_);
    // An assertion, because without the fifo the next read would only repeat the missing file
    // case.
    ASSERT_EQ(mkfifo((dir_ / "fifo.ini").c_str(), 0600), 0);
    ReadConfig((dir_ / "fifo.ini").string(), settings_);
    EXPECT_EQ(settings_.ImagePath, "/prog/");
    EXPECT_TRUE(settings_.ShowPictureButton);
}

// Binary junk and an endless line around a real setting: the setting still
// applies and the endless line is skipped whole.
TEST_F(ConfigFileTest, BinaryAndOverlongLinesAreSkipped)
{
    {
        std::ofstream out(dir_ / "conf.ini", std::ios::binary);
        // The length 7 is given because the junk begins with a NUL, which would otherwise end the
        // string at once.
        out << std::string("\0\x01\xff=\x80\r\n", 7) << "SCREENSHOT=NO\r\n";
        out << "IMAGE_PATH=/long" << std::string(300 * 1024, 'x') << "\r\n";
        out << "IMAGE_PATH=/short\r\n";
    }
    ReadConfig((dir_ / "conf.ini").string(), settings_);
    EXPECT_EQ(settings_.ImagePath, "/short/");
    EXPECT_FALSE(settings_.ShowPictureButton);
}

// A huge file is read to its end in pieces: the last setting still wins.
TEST_F(ConfigFileTest, HugeFileIsReadToItsEnd)
{
    {
        std::ofstream out(dir_ / "conf.ini", std::ios::binary);
        out << "SCREENSHOT=NO\r\n";
        for (int i = 0; i < 100000; ++i)
            out << "IMAGE_PATH=/pictures/" << i << "\r\n# a comment line of some length\r\n";
        out << "SCREENSHOT=YES";
    }
    // The loop writes about 6.1 million bytes, above the 5242880 required here.
    ASSERT_GT(fs::file_size(dir_ / "conf.ini"), 5u << 20);
    ReadConfig((dir_ / "conf.ini").string(), settings_);
    EXPECT_EQ(settings_.ImagePath, "/pictures/99999/");
    // Needs the very last line, which has no line end, to override the NO on the first.
    EXPECT_TRUE(settings_.ShowPictureButton);
}

}  // namespace
}  // namespace qire
