// Value texts, status bytes and the flag words of the two status bytes.
#include "qire/telemetry/status_words.h"
#include "qire/telemetry/value_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qire {
namespace {

struct ValueCase {
    const char* name;
    double value;
    // Text rather than one char, as a separator may take several bytes in UTF-8.
    const char* separator;
    const char* text;
};

class ValueTextTest : public testing::TestWithParam<ValueCase> {};

TEST_P(ValueTextTest, Formats)
{
    EXPECT_EQ(ValueText(GetParam().value, GetParam().separator), GetParam().text);
}

// Halves round away from zero as the decimal reads: 1.005 is stored slightly below that value, yet
// must give 1.01. A negative that rounds to zero loses its sign. The literal is split after \xAB
// because the escape would take the digits "20" too.
const ValueCase kValueCases[] = {
    {"RoundsDown", 3.3094816, ".", "3.31"},
    {"Negative", -67.84, ".", "-67.84"},
    {"Zero", 0, ".", "0.00"},
    {"HalfUp", 0.125, ".", "0.13"},
    {"NegativeHalfAwayFromZero", -0.125, ".", "-0.13"},
    {"HalfOfDecimalNotExactInBinary", 1.005, ".", "1.01"},
    {"CarryIntoNewDigit", 9.995, ".", "10.00"},
    {"CarryThroughNines", 999.999, ".", "1000.00"},
    {"SmallNegativeRoundsToZero", -0.001, ".", "0.00"},
    {"TinyPositive", 0.004999, ".", "0.00"},
    {"Current", -0.0152, ".", "-0.02"},
    {"Large", 1234567.891, ".", "1234567.89"},
    {"CommaSeparator", 3.3094816, ",", "3,31"},
    {"MultiByteSeparator", -113.2, "\xD9\xAB", "-113\xD9\xAB" "20"},
};

INSTANTIATE_TEST_SUITE_P(Values, ValueTextTest, testing::ValuesIn(kValueCases),
                         [](const testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

// Unlike ValueText, halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Values outside 0
// to 255 are held at the nearer end.
TEST(StatusByte, RoundsHalvesToEvenWithinAByte)
{
    EXPECT_EQ(StatusByte(72), 72);
    EXPECT_EQ(StatusByte(2.5), 2);
    EXPECT_EQ(StatusByte(3.5), 4);
    EXPECT_EQ(StatusByte(-1), 0);
    EXPECT_EQ(StatusByte(300), 255);
}

TEST(ByteToBinary, BitSevenFirst)
{
    EXPECT_EQ(ByteToBinary(72), "01001000");
    EXPECT_EQ(ByteToBinary(255), "11111111");
    EXPECT_EQ(ByteToBinary(0), "00000000");
    EXPECT_EQ(ByteToBinary(1), "00000001");
}

// The width is a minimum: 35 characters padded to 30 stay 35.
TEST(PadRight, PadsButNeverCuts)
{
    EXPECT_EQ(PadRight("ab", 5), "ab   ");
    EXPECT_EQ(PadRight("abcde", 5), "abcde");
    EXPECT_EQ(PadRight(std::string(35, 'x'), 30), std::string(35, 'x'));
    EXPECT_EQ(PadRight("", 3), "   ");
}

// Copies a range of string views into strings, so that EXPECT_EQ can compare it with a vector of
// another size and print both.
std::vector<std::string> Strings(const auto& views)
{
    return {views.begin(), views.end()};
}

TEST(StatusWords, SatelliteStatus)
{
    using V = std::vector<std::string>;
    // Seven texts from bit 7 down to bit 0, bit 1 having none. The parentheses keep the macro from
    // splitting its arguments at the commas inside the braces.
    EXPECT_EQ(Strings(SatelliteStatusTexts(0)),
              (V{"FLIGHT", "DISABLED", "DISABLED", "DISABLED", "UNDEPLOYED", "DISABLED", "DIGI OFF"}));
    EXPECT_EQ(Strings(SatelliteStatusTexts(255)),
              (V{"DEBUG", "ENABLED", "ENABLED", "ENABLED", "DEPLOYED", "ENABLED", "DIGI ON"}));
    // 72 is 01001000: bits 6 and 3 turn the second and fifth texts.
    EXPECT_EQ(Strings(SatelliteStatusTexts(72)),
              (V{"FLIGHT", "ENABLED", "DISABLED", "DISABLED", "DEPLOYED", "DISABLED", "DIGI OFF"}));
    // Bit 1 (mailbox) changes none of the texts.
    EXPECT_EQ(Strings(SatelliteStatusTexts(2)), Strings(SatelliteStatusTexts(0)));
    // 2 is bit 1 alone, and 253 is every bit but that one.
    EXPECT_TRUE(MailboxOn(2));
    EXPECT_FALSE(MailboxOn(253));
}

TEST(StatusWords, FetStatus)
{
    using V = std::vector<std::string>;
    // 160 is 10100000, so the first and third are on; 1 is bit 0, the last.
    EXPECT_EQ(Strings(FetStatusTexts(160)), (V{"ON", "OFF", "ON", "OFF", "OFF", "OFF", "OFF", "OFF"}));
    EXPECT_EQ(Strings(FetStatusTexts(1)), (V{"OFF", "OFF", "OFF", "OFF", "OFF", "OFF", "OFF", "ON"}));
}

// The report puts a colon straight after each label, so one of another length would push its
// column out of line.
TEST(StatusWords, LabelsAreNineteenCharacters)
{
    for (std::string_view label : SatelliteStatusLabels)
        EXPECT_EQ(label.size(), 19u) << label;
    for (std::string_view label : FetStatusLabels)
        EXPECT_EQ(label.size(), 19u) << label;
}

}  // namespace
}  // namespace qire
