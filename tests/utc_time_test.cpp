// UTC times: ISO 8601 out, and the forms that metadata, file names and the
// user write in.
#include "qire/telemetry/utc_time.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qire {
namespace {

// 2026-12-01T10:22:33Z
constexpr UtcMs kPass = 1796120553000;

// 951782400000 is 2000-02-29T00:00:00Z. One millisecond less must fall on the 28th and one day
// more on 1 March, which holds only if 2000 counts as a leap year.
TEST(UtcText, IsoWithMillisecondsAndZ)
{
    EXPECT_EQ(UtcText(0), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(UtcText(kPass + 512), "2026-12-01T10:22:33.512Z");
    EXPECT_EQ(UtcText(951782400000 - 1), "2000-02-28T23:59:59.999Z");
    EXPECT_EQ(UtcText(951782400000 + 86400000), "2000-03-01T00:00:00.000Z");  // after a leap day
}

struct ParseCase {
    const char* name;
    const char* text;
    // True refuses a text without "Z" or an offset; false takes it as UTC.
    bool zoneNeeded;
    std::optional<UtcMs> expected;
};

class ParseUtcTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseUtcTest, Parses)
{
    // Comparing the optionals checks both whether a time was found and which one.
    EXPECT_EQ(ParseUtc(GetParam().text, GetParam().zoneNeeded), GetParam().expected);
}

// An offset is taken off to reach UTC: 11:22:33+01:00 and 05:22:33-0500 are both 10:22:33Z. Digits
// after the third of a fraction are cut, not rounded, so .512999 gives 512 ms. The whole text must
// be the time, and the day must exist in its month.
const ParseCase kParseCases[] = {
    {"Zulu", "2026-12-01T10:22:33Z", true, kPass},
    {"Milliseconds", "2026-12-01T10:22:33.512Z", true, kPass + 512},
    {"MicrosecondsCut", "2026-12-01T10:22:33.512999Z", true, kPass + 512},
    {"PositiveOffset", "2026-12-01T11:22:33+01:00", true, kPass},
    {"NegativeOffsetWithoutColon", "2026-12-01T05:22:33-0500", true, kPass},
    {"BlankInsteadOfT", "2026-12-01 10:22:33Z", true, kPass},
    {"NoZoneRefusedForTheUser", "2026-12-01T10:22:33", true, std::nullopt},
    {"NoZoneTakenAsUtcInMetadata", "2026-12-01T10:22:33", false, kPass},
    {"DateAloneIsNoTime", "2026-12-01", false, std::nullopt},
    {"February30", "2026-02-30T10:22:33Z", true, std::nullopt},
    {"Hour24", "2026-12-01T24:00:00Z", true, std::nullopt},
    {"TrailingWords", "2026-12-01T10:22:33Z tomorrow", true, std::nullopt},
    {"Empty", "", false, std::nullopt},
};

// Each table's names must be unique within it, as they tell its tests apart in the output.
INSTANTIATE_TEST_SUITE_P(Texts, ParseUtcTest, testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct NameCase {
    const char* name;
    const char* path;
    std::optional<UtcMs> expected;
};

class UtcFromFileNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(UtcFromFileNameTest, FindsTheTime)
{
    EXPECT_EQ(UtcFromFileName(GetParam().path), GetParam().expected);
}

// Only the last part of the path is searched, and numbers before or after the time are passed
// over. A date needs a time of day beside it. 1202612011022334 holds 20261201102233 after its
// first digit, but digits inside a longer run do not count. A fraction is read after the seconds,
// while the dot of an extension is not taken for one.
const NameCase kNameCases[] = {
    {"GroundStationNetwork", "/data/satnogs_123456_2026-12-01T10-22-33.ogg", kPass},
    {"DashedWithUnderscore", "pass_2026-12-01_10-22-33.wav", kPass},
    {"Colons", "2026-12-01T10:22:33Z.flac", kPass},
    {"Compact", "gqrx_20261201_102233_145825000.wav", kPass},
    {"CompactWithT", "rec-20261201T102233Z.wav", kPass},
    {"Underscores", "QIRE_2026_12_01_10_22_33.mp3", kPass},
    {"FractionOfASecond", "pass_2026-12-01T10-22-33.250.wav", kPass + 250},
    {"FolderIgnored", "/2026-12-01T10-22-33/pass.wav", std::nullopt},
    {"DateOnly", "pass_2026-12-01.wav", std::nullopt},
    {"LongerNumberIsNoDate", "id_1202612011022334.wav", std::nullopt},
    {"ImpossibleMonth", "20261301_102233.wav", std::nullopt},
    {"NoDigits", "pass.wav", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Names, UtcFromFileNameTest, testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct LineCase {
    const char* name;
    const char* line;
    // Without a time here, `rest` below is not looked at.
    std::optional<UtcMs> expected;
    const char* rest;  // what follows the time
};

class LeadingUtcTest : public testing::TestWithParam<LineCase> {};

TEST_P(LeadingUtcTest, TakesTheTimeALineBeginsWith)
{
    const LineCase& c = GetParam();
    const std::string_view line = c.line;
    // A position beyond every line here: a failed call that writes to it shows, and substr would
    // throw if a successful one left it alone.
    std::size_t rest = 12345;
    EXPECT_EQ(LeadingUtc(line, rest), c.expected);
    if (c.expected)
        EXPECT_EQ(line.substr(rest), c.rest);
    else
        EXPECT_EQ(rest, 12345u);  // untouched
}

// A time without a zone counts as UTC. The rest begins after the blanks, colon or closing bracket
// that follow the time. With nothing after it, `rest` is the line's length, 19, and substr gives
// an empty text. A time further on in the line does not count, nor does one that runs into a word
// or whose bracket stays open.
const LineCase kLineCases[] = {
    {"BlankBetween", "2026-12-01 10:22:33 DE QX0TLM QIRE 01", kPass, "DE QX0TLM QIRE 01"},
    {"IsoWithZ", "2026-12-01T10:22:33.250Z QIRE 01", kPass + 250, "QIRE 01"},
    {"Offset", "2026-12-01T11:22:33+01:00: QIRE 01", kPass, "QIRE 01"},
    {"BracketsSlashesAndUtcWord", "  [2026/12/01 10:22:33 UTC]\tQIRE 01", kPass, "QIRE 01"},
    {"ColonAfterTheTime", "2026-12-01 10:22:33: QIRE 01", kPass, "QIRE 01"},
    {"NothingAfterIt", "2026-12-01 10:22:33", kPass, ""},
    {"NoTimeAtTheStart", "DE QX0TLM QIRE 01 2026-12-01 10:22:33", std::nullopt, ""},
    {"TimeOfDayOnly", "10:22:33 QIRE 01", std::nullopt, ""},
    {"DateOnly", "2026-12-01 QIRE 01", std::nullopt, ""},
    {"RunsIntoAWord", "2026-12-01 10:22:33QIRE 01", std::nullopt, ""},
    {"BracketNotClosed", "[2026-12-01 10:22:33 QIRE 01", std::nullopt, ""},
    {"ImpossibleDay", "2026-02-30 10:22:33 QIRE 01", std::nullopt, ""},
};

INSTANTIATE_TEST_SUITE_P(Lines, LeadingUtcTest, testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qire
