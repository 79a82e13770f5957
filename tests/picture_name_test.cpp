// Names of window pictures.
#include "qire/output/picture_name.h"

#include <gtest/gtest.h>

namespace qire {
namespace {

// Checks how a window picture's file name is built: the picture folder, then "qire_", then the
// log's base name with ".bmp" for its extension. A table drives one parameterised test, and a
// plain test covers the PNG name and the dated log name.
struct PictureCase {
    const char* name;
    const char* imagePath;
    const char* logPath;
    const char* picture;
};

class PictureNameTest : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureNameTest, Names)
{
    const PictureCase& c = GetParam();
    EXPECT_EQ(PictureName(c.imagePath, c.logPath), c.picture);
}

// Only the last extension goes, and only from the log's own name: "catalog.log" keeps its inner
// "log", "pass.1.txt" keeps ".1", and a folder called "log" is untouched.
const PictureCase kPictureCases[] = {
    {"LogExtension", "/pics/", "/logs/pass1.log", "/pics/qire_pass1.bmp"},
    {"TxtExtension", "/pics/", "/logs/pass1.txt", "/pics/qire_pass1.bmp"},
    {"LogInsideName", "/pics/", "/logs/catalog.log", "/pics/qire_catalog.bmp"},
    {"ImagePathWithLogStays", "/home/u/log/", "/x/pass1.txt", "/home/u/log/qire_pass1.bmp"},
    {"NoExtension", "/pics/", "/logs/pass1", "/pics/qire_pass1.bmp"},
    {"LastDotOnly", "/pics/", "/logs/pass.1.txt", "/pics/qire_pass.1.bmp"},
    {"PastedText", "/prog/", "temp.txt", "/prog/qire_temp.bmp"},
    {"DatedDefault", "/prog/", "27012014.log", "/prog/qire_27012014.bmp"},
    {"BlanksKept", "/my pics/", "/logs/pass 1.txt", "/my pics/qire_pass 1.bmp"},
};

INSTANTIATE_TEST_SUITE_P(Names, PictureNameTest, testing::ValuesIn(kPictureCases),
                         [](const testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

TEST(PictureName, ConvertedNameAndDatedLog)
{
    EXPECT_EQ(ConvertedPictureName("/bmp/qire_pass1.bmp"), "/bmp/qire_pass1.png");
    // Day and month are padded to two digits, so month 1 becomes "01".
    EXPECT_EQ(DatedLogName(27, 1, 2014), "27012014.log");
    EXPECT_EQ(DatedLogName(5, 12, 2026), "05122026.log");
}

}  // namespace
}  // namespace qire
