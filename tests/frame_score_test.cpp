// The benchmark's scoring of decoded text: each kind of frame read lands in
// its own class, partial frames by whether their known fields are right.
#include "qire/test/frame_score.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace qire::test {
namespace {

const synth::FrameBytes kA = {0x89, 0xCF, 0xAD, 0x91, 0x48, 0x2D, 0x2E, 0xA0, 0x50, 0xB4, 0xE2};
const synth::FrameBytes kB = {0x54, 0x43, 0xB1, 0x4F, 0x35, 0x56, 0x80, 0xFE, 0xED, 0x12, 0x9A};

struct ScoreCase {
    const char* name;
    std::string text;
    int whole, wrong, partial, partialWrong, garbled;
    int fieldsRight, fieldsWrong;  // fields shown, right and wrong

    friend void PrintTo(const ScoreCase& c, std::ostream* out) { *out << c.name; }
};

class FrameScoreTest : public testing::TestWithParam<ScoreCase> {};

TEST_P(FrameScoreTest, EachFrameLandsInItsClass)
{
    const ScoreCase& c = GetParam();
    const FrameScore score = ScoreText(c.text, {kA, kB});
    EXPECT_EQ(score.Sent, 2);
    EXPECT_EQ(score.Whole, c.whole);
    EXPECT_EQ(score.Wrong, c.wrong);
    EXPECT_EQ(score.Partial, c.partial);
    EXPECT_EQ(score.PartialWrong, c.partialWrong);
    EXPECT_EQ(score.Garbled, c.garbled);
    EXPECT_EQ(score.FieldsRight, c.fieldsRight);
    EXPECT_EQ(score.FieldsWrong, c.fieldsWrong);
}

const ScoreCase kScoreCases[] = {
    {"BothWhole", "QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2 HI HI QIRE 54 43 B1 4F 35 56 80 FE ED 12 9A", 2, 0, 0, 0, 0, 22, 0},
    {"WholeWithAWrongByte", "QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E3", 0, 1, 0, 0, 0, 0, 1},
    {"PartialWithItsKnownFieldsRight", "QIRE 89 CF ?D 91 48 2D 2E A0 ?? B4 E2 HI HI QIRE 54 ?3 B1 4F 35 56 80 FE ED 12 9A",
     0, 0, 2, 0, 0, 19, 0},
    {"PartialWithAKnownFieldWrong", "QIRE 89 CF ?D 91 48 2D 2E A0 50 B4 E3", 0, 0, 0, 1, 0, 0, 1},
    // Agrees with A on what it has, but A was read whole already.
    {"PartialOfAFrameReadWholeIsNotCountedTwice",
     "QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2 HI HI QIRE 89 CF ?D 91 48 2D 2E A0 50 B4 E2", 1, 0, 0, 0, 0, 11, 0},
    {"GarbledAndIncomplete", "QIRE 89 CF AD 91 4T 2D 2E A0 50 B4 E2 HI HI QIRE 89 CF", 0, 0, 0, 0, 2, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Texts, FrameScoreTest, testing::ValuesIn(kScoreCases),
                         [](const testing::TestParamInfo<ScoreCase>& info) { return info.param.name; });

}  // namespace
}  // namespace qire::test
