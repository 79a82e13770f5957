// The beacon line decoder: normalisation, marker and length tests, partial
// and garbled fields, the DE data byte, the calibration and hexadecimal field reading.
#include "qire/telemetry/beacon_line.h"

#include <gtest/gtest.h>

#include <string>

namespace qire {
namespace {

// One line with the outcome wanted of it. The separator is part of the case because the same
// ending can be removed under one separator word and stay as stray characters under the other.
struct LineCase {
    const char* name;
    const char* line;
    std::string_view separator;
    LineKind kind;
    const char* text;  // Text after decoding (normalised line when not decoded)
};

class DecodeLineTest : public testing::TestWithParam<LineCase> {};

// Each case starts from a fresh record, so no text or value from one line can help another to
// pass.
TEST_P(DecodeLineTest, KindAndText)
{
    const LineCase& c = GetParam();
    FrameRecord record;
    EXPECT_EQ(DecodeLine(c.line, c.separator, record), c.kind);
    // Text is compared for every kind but NotAFrame, so the empty text in those rows is a filler
    // and sets no requirement.
    if (c.kind != LineKind::NotAFrame) {
        EXPECT_EQ(record.Text, c.text);
    }
}

// The wanted text shows how far a line got. Decoded and Partial frames are written out again in
// upper case with one blank between fields, while Incomplete and Garbled ones keep the joined
// characters. Length is judged before digits: "QIRE ?0 8A D0 91" has 8 field characters instead of
// 22 and is Incomplete, not Partial. The separator has to be removed while the blanks are still
// there; otherwise "HI HI" would join to HIHI and be removed under the log word, where the row
// wants it kept and the frame 4 characters too long.
const LineCase kLineCases[] = {
    {"CallsignAndKeywords", "DE QX0TLM QIRE 00 8A D0 91 86 7F 95 5C 48 12 E0", LogSeparatorWord, LineKind::Decoded,
     "QIRE 00 8A D0 91 86 7F 95 5C 48 12 E0"},
    {"LowerCase", "de qx0tlm qire 00 8a d0 91 86 7f 95 5c 48 12 e0", LogSeparatorWord, LineKind::Decoded,
     "QIRE 00 8A D0 91 86 7F 95 5C 48 12 E0"},
    {"DigiOnAfterData", "QIRE 01 02 03 04 05 06 07 08 09 0A 0B DIGI ON", LogSeparatorWord, LineKind::Decoded,
     "QIRE 01 02 03 04 05 06 07 08 09 0A 0B"},
    {"DigiOffBeforeMarker", "digi off QIRE 01 02 03 04 05 06 07 08 09 0A 0B", LogSeparatorWord, LineKind::Decoded,
     "QIRE 01 02 03 04 05 06 07 08 09 0A 0B"},
    {"NoBlanksAtAll", "QIRE0102030405060708090A0B", LogSeparatorWord, LineKind::Decoded,
     "QIRE 01 02 03 04 05 06 07 08 09 0A 0B"},
    {"TwoFieldsOnly", "QIRE 01 02", LogSeparatorWord, LineKind::Incomplete, "QIRE0102"},
    {"TwelveFields", "QIRE 01 02 03 04 05 06 07 08 09 0A 0B 0C", LogSeparatorWord, LineKind::Incomplete,
     "QIRE0102030405060708090A0B0C"},
    {"MarkerNotAtStart", "XX QIRE 01 02 03 04 05 06 07 08 09 0A 0B", LogSeparatorWord, LineKind::NotAFrame, ""},
    {"NoMarker", "CQ CQ DE QX0TLM K", LogSeparatorWord, LineKind::NotAFrame, ""},
    {"EmptyLine", "", LogSeparatorWord, LineKind::NotAFrame, ""},
    {"LogHihiRemoved", "QIRE 00 8A D0 91 86 7F 95 5C 48 12 E0 HIHI", LogSeparatorWord, LineKind::Decoded,
     "QIRE 00 8A D0 91 86 7F 95 5C 48 12 E0"},
    {"LogHiBlankHiStays", "QIRE 00 8A D0 91 86 7F 95 5C 48 12 E0 HI HI", LogSeparatorWord, LineKind::Incomplete,
     "QIRE008AD091867F955C4812E0HIHI"},
    {"PastedHiBlankHiRemoved", "qire 00 8a d0 91 86 7f 95 5c 48 12 e0 hi hi", PastedSeparatorWord,
     LineKind::Decoded, "QIRE 00 8A D0 91 86 7F 95 5C 48 12 E0"},
    {"PastedHihiStays", "qire 00 8a d0 91 86 7f 95 5c 48 12 e0 hihi", PastedSeparatorWord, LineKind::Incomplete,
     "QIRE008AD091867F955C4812E0HIHI"},
    {"TabsStay", "QIRE\t00 8A D0 91 86 7F 95 5C 48 12 E0", LogSeparatorWord, LineKind::Incomplete,
     "QIRE\t008AD091867F955C4812E0"},
    // A removal never joins characters for the same word: DDEE keeps one DE.
    {"DdeeLosesOneDe", "QIRE 01 02 03 04 05 06 07 08 09 0A 0B DDEE", LogSeparatorWord, LineKind::Incomplete,
     "QIRE0102030405060708090A0BDE"},
    // A DE byte is data: kept inside the frame's 22 field characters only.
    {"DeByteInData", "DE QX0TLM QIRE 00 DE 91 86 7F 95 5C 48 12 E0 01", LogSeparatorWord, LineKind::Decoded,
     "QIRE 00 DE 91 86 7F 95 5C 48 12 E0 01"},
    {"DeByteLastThenCallsign", "QIRE 00 8A D0 91 86 7F 95 5C 48 12 DE DE QX0TLM", LogSeparatorWord,
     LineKind::Decoded, "QIRE 00 8A D0 91 86 7F 95 5C 48 12 DE"},
    {"DeByteFirstNoBlanks", "DEQIREDEDEDEDEDEDEDEDEDEDEDE", LogSeparatorWord, LineKind::Decoded,
     "QIRE DE DE DE DE DE DE DE DE DE DE DE"},
    // ...unless it starts the next frame: the callsign follows it, or a
    // separator lies between the marker and it (the frame lost a byte).
    {"DeThenCallsignIsNextFrame", "DE QX0TLM QIRE 89 CF AD 91 48 2D 2E 9F 4C B4 DE QX0TLM", LogSeparatorWord,
     LineKind::Incomplete, "QIRE89CFAD91482D2E9F4CB4"},
    {"DeThenSeparatorAndCallsign", "QIRE 89 CF AD 91 48 2D 2E 9F 4C B4 DE HIHI QX0TLM", LogSeparatorWord,
     LineKind::Incomplete, "QIRE89CFAD91482D2E9F4CB4"},
    {"DeAfterSeparator", "QIRE 89 CF AD 91 48 2D 2E 9F 4C B4 HIHI DE", LogSeparatorWord, LineKind::Incomplete,
     "QIRE89CFAD91482D2E9F4CB4"},
    {"DeAfterPastedSeparator", "qire 89 cf ad 91 48 2d 2e 9f 4c b4 hi hi de", PastedSeparatorWord,
     LineKind::Incomplete, "QIRE89CFAD91482D2E9F4CB4"},
    {"DeThenCallsignNoBlank", "QIRE 89 CF AD 91 48 2D 2E 9F 4C B4 DEQX0TLM", LogSeparatorWord,
     LineKind::Incomplete, "QIRE89CFAD91482D2E9F4CB4"},
    {"DeByteThenKeyword", "QIRE 01 02 03 04 05 06 07 08 09 0A DE DIGI QX0TLM", LogSeparatorWord, LineKind::Decoded,
     "QIRE 01 02 03 04 05 06 07 08 09 0A DE"},
    {"DeByteLastThenSeparator", "QIRE 01 02 03 04 05 06 07 08 09 0A DE HIHI", LogSeparatorWord, LineKind::Decoded,
     "QIRE 01 02 03 04 05 06 07 08 09 0A DE"},
    {"DeSplitAcrossFieldsKept", "QIRE 0D E1 02 03 04 05 06 07 08 09 0A", LogSeparatorWord, LineKind::Decoded,
     "QIRE 0D E1 02 03 04 05 06 07 08 09 0A"},
    {"DeAsLastField", "QIRE 01 02 03 04 05 06 07 08 09 0A DE", LogSeparatorWord, LineKind::Decoded,
     "QIRE 01 02 03 04 05 06 07 08 09 0A DE"},
    {"UnreadableSignT", "QIRE 00 8A D0 91 86 7F 95 5C 48 1T E0", LogSeparatorWord, LineKind::Garbled,
     "QIRE008AD091867F955C481TE0"},
    {"UnreadableSignX", "QIRE 00 8A D0 91 86 7F 95 5C 48 12 EX", LogSeparatorWord, LineKind::Garbled,
     "QIRE008AD091867F955C4812EX"},
    // A "?" is a sign the reader could not read: its field is unknown, the
    // others are read; any other sign that is not a digit garbles the frame.
    {"UnreadableSignQuestionMark", "QIRE ?0 8A D0 91 86 7F 95 5C 48 12 E0", LogSeparatorWord, LineKind::Partial,
     "QIRE ?0 8A D0 91 86 7F 95 5C 48 12 E0"},
    {"PastedQuestionMarkWithCallsign", "DE QX0TLM QIRE 54 ?3 B1 4F 35 56 80 FE ED 12 9A", PastedSeparatorWord,
     LineKind::Partial, "QIRE 54 ?3 B1 4F 35 56 80 FE ED 12 9A"},
    {"QuestionMarksLowerCaseAndKeywords", "de qx0tlm qire 54 ?? b1 4f 35 56 80 fe ed 1? 9a digi on",
     LogSeparatorWord, LineKind::Partial, "QIRE 54 ?? B1 4F 35 56 80 FE ED 1? 9A"},
    {"QuestionMarkBesideT", "QIRE 54 ?T B1 4F 35 56 80 FE ED 12 9A", LogSeparatorWord, LineKind::Garbled,
     "QIRE54?TB14F355680FEED129A"},
    {"QuestionMarkAndTElsewhere", "QIRE ?0 8A D0 91 86 7F 95 5C 48 1T E0", LogSeparatorWord, LineKind::Garbled,
     "QIRE?08AD091867F955C481TE0"},
    {"EveryFieldUnknown", "QIRE ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ??", LogSeparatorWord, LineKind::Garbled,
     "QIRE??????????????????????"},
    {"QuestionMarkWrongLength", "QIRE ?0 8A D0 91", LogSeparatorWord, LineKind::Incomplete, "QIRE?08AD091"},
    {"QuestionMarkInsertedField", "QIRE 47 EE E? 40 01 02 03 04 05 06 07 08", LogSeparatorWord,
     LineKind::Incomplete, "QIRE47EEE?400102030405060708"},
};

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores, or GoogleTest rejects it.
INSTANTIATE_TEST_SUITE_P(Lines, DecodeLineTest, testing::ValuesIn(kLineCases),
                         [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// The table above compares text only; this checks that a DE byte kept as data also reaches the
// right channel as a number.
TEST(DecodeLine, DeByteGivesItsValue)
{
    FrameRecord record;
    ASSERT_EQ(DecodeLine("DE QX0TLM QIRE 00 DE 91 86 7F 95 5C 48 12 E0 01", LogSeparatorWord, record),
              LineKind::Decoded);
    // Value is indexed by channel, with the first field at 1, so the second field lands in
    // Value[2]. DE is 222, and 0.0241568 * 222 gives 5.3628096.
    EXPECT_DOUBLE_EQ(record.Value[2], 0.0241568 * 222);
    // Channel 11 carries its byte unscaled, so field 01 is exactly 1 and needs no tolerance.
    EXPECT_EQ(record.Value[11], 1);
}

// A caller may keep one record across lines, so a line that is Incomplete or Garbled must not
// disturb the values already in it.
TEST(DecodeLine, NotDecodedLeavesValuesAlone)
{
    FrameRecord record;
    // 7.5 is a marker value: any write to any channel, even of zero, shows up in the loop at the
    // end.
    record.Value.fill(7.5);
    EXPECT_EQ(DecodeLine("QIRE 01 02", LogSeparatorWord, record), LineKind::Incomplete);
    // Nine good fields come before the unreadable 1T, so a decoder that stored values as it went
    // along would overwrite channels 1 to 9 before finding the fault.
    EXPECT_EQ(DecodeLine("QIRE 00 8A D0 91 86 7F 95 5C 48 1T E0", LogSeparatorWord, record), LineKind::Garbled);
    for (double v : record.Value)
        EXPECT_EQ(v, 7.5);
}

// One unreadable sign costs its whole field: in "?3" the 3 is legible, yet channel 2 counts as
// unknown. The other ten fields must come out as they would in a whole frame.
TEST(DecodeLine, PartialFrameCarriesTheFieldsRead)
{
    FrameRecord record;
    // Filled with stale values so that the zero wanted in channel 2 has to be written by this
    // decode and cannot be left over from a new record.
    record.Value.fill(7.5);
    ASSERT_EQ(DecodeLine("DE QX0TLM QIRE 54 ?3 B1 4F 35 56 80 FE ED 12 9A", PastedSeparatorWord, record),
              LineKind::Partial);
    EXPECT_EQ(record.State, FrameState::Partial);
    // A partial frame is not Decoded but does have values, so code that wants every field must ask
    // Decoded and code that can use some must ask HasValues and then Known.
    EXPECT_FALSE(record.Decoded());
    EXPECT_TRUE(record.HasValues());
    // Eleven fields less the unknown one. Channel 0 is reported as known in the loop below but is
    // not counted here, otherwise this would be 11.
    EXPECT_EQ(record.KnownFieldCount(), 10);
    // Indexed by channel like Value. The zeros at 0 and 2 only fill the places, since the loop
    // wants 0.0 there without calibrating them.
    const std::uint8_t fields[12] = {0, 0x54, 0, 0xB1, 0x4F, 0x35, 0x56, 0x80, 0xFE, 0xED, 0x12, 0x9A};
    for (int c = 0; c < 12; ++c) {
        const auto k = static_cast<std::size_t>(c);
        EXPECT_EQ(record.Known(k), c != 2) << "channel " << c;
        // A field not received holds nothing of an earlier frame.
        EXPECT_DOUBLE_EQ(record.Value[k], c == 0 || c == 2 ? 0.0 : CalibratedValue(c, fields[k])) << "channel " << c;
    }
    EXPECT_EQ(FrameStateWord(record.State), "partial");

    // A whole frame afterwards knows every channel again.
    ASSERT_EQ(DecodeLine("QIRE 54 03 B1 4F 35 56 80 FE ED 12 9A", LogSeparatorWord, record), LineKind::Decoded);
    // The same record is used again on purpose: the unknown mark on channel 2 must be cleared by
    // the next whole frame, not carried along.
    EXPECT_EQ(record.KnownFieldCount(), 11);
    EXPECT_TRUE(record.Known(2));
}

// One field of one channel and its calibrated value, worked out beforehand and written as a plain
// number, so the test does not lean on the decoder's own factors.
struct CalibrationCase {
    const char* name;
    int channel;
    const char* field;
    double value;
};

class CalibrationTest : public testing::TestWithParam<CalibrationCase> {};

// Each channel at field 00, FF and 80, placed in its own position of a frame.
TEST_P(CalibrationTest, ValueOfField)
{
    const CalibrationCase& c = GetParam();
    std::string line = "QIRE";
    // Builds a full frame without blanks, the tested field in its place and 11 elsewhere. Channel
    // 3 with FF gives QIRE1111FF followed by eight more 11s, which is 22 field characters. No
    // field in the table contains a D, so no DE can form by accident and be taken for the keyword.
    for (int k = 1; k <= 11; ++k)
        line += k == c.channel ? c.field : "11";
    FrameRecord record;
    ASSERT_EQ(DecodeLine(line, LogSeparatorWord, record), LineKind::Decoded);
    // The tolerance covers rounding in the scaling only; it is far smaller than one step of any
    // channel here.
    EXPECT_NEAR(record.Value[static_cast<std::size_t>(c.channel)], c.value, 1e-9);
    // Channel 0 has no field in the line, so it must stay zero whichever channel is tested.
    EXPECT_EQ(record.Value[0], 0);
}

const CalibrationCase kCalibrationCases[] = {
    {"Volts33At00", 1, "00", 0},           {"Volts33AtFF", 1, "FF", 6.159984},
    {"Volts33At80", 1, "80", 3.0920704},   {"Volts5AtFF", 2, "FF", 6.159984},
    {"BatteryAtFF", 3, "FF", 6.159984},    {"BatteryAt80", 3, "80", 3.0920704},
    {"MainBusAt00", 4, "00", 0},           {"MainBusAtFF", 4, "FF", 9.239976},
    {"MainBusAt80", 4, "80", 4.6381056},   {"StatusAtFF", 5, "FF", 255},
    {"StatusAt48", 5, "48", 72},           {"TempCommAt00", 6, "00", -67.84},
    {"TempCommAtFF", 6, "FF", 424.95872},  {"TempCommAt80", 6, "80", 179.525632},
    {"TempBattAt00", 7, "00", -67.84},     {"TempBattAtFF", 7, "FF", 424.95872},
    {"CurrentAt00", 8, "00", -1396.7},     {"CurrentAtFF", 8, "FF", 1385.758},
    {"CurrentAt80", 8, "80", -0.0152},     {"SMeter144At00", 9, "00", -171.5},
    {"SMeter144AtFF", 9, "FF", 31.47184},  {"SMeter144At80", 9, "80", -69.616096},
    {"SMeter1200At00", 10, "00", -151.9},  {"SMeter1200AtFF", 10, "FF", -97.07602},
    {"SMeter1200At80", 10, "80", -124.380512}, {"FetAt00", 11, "00", 0},
    {"FetAtE2", 11, "E2", 226},
};

INSTANTIATE_TEST_SUITE_P(Channels, CalibrationTest, testing::ValuesIn(kCalibrationCases),
                         [](const testing::TestParamInfo<CalibrationCase>& info) {
                             return std::string(info.param.name);
                         });

// A text and the signed 32-bit number it must read as; bad text has a wanted value too, as there
// is no separate error result.
struct HexCase {
    const char* name;
    const char* text;
    std::int32_t value;
};

class HexFieldValueTest : public testing::TestWithParam<HexCase> {};

TEST_P(HexFieldValueTest, Reads)
{
    EXPECT_EQ(HexFieldValue(GetParam().text), GetParam().value);
}

// Reading stops at the first character that is not a digit and keeps what came before: "1G" is 1
// and "G1" is 0. Blanks, tabs and line feeds are skipped even between digits. Four digits are
// taken as a signed 16-bit number, so 8000 is -32768, while five digits are wide enough to stay
// positive, so 10000 is 65536. Eight digits wrap as signed 32-bit, and nine overflow to 0, which a
// caller cannot tell from a real zero.
const HexCase kHexCases[] = {
    {"TwoDigits", "8A", 138},           {"LowerCase", "e0", 224},
    {"BadFirstDigit", "G1", 0},         {"BadSecondDigit", "1G", 1},
    {"Empty", "", 0},                   {"ZeroXPrefix", "0x1F", 31},
    {"AmpersandHPrefix", "&H7F", 127},  {"LowerPrefix", "&hff", 255},
    {"PrefixOnly", "0X", 0},            {"BlanksSkipped", " 1 F", 31},
    {"TabAndLineFeedSkipped", "1\t\nF", 31}, {"FourDigitsSigned", "FFFF", -1},
    {"LargestPositive16", "7FFF", 32767}, {"SmallestNegative16", "8000", -32768},
    {"FiveDigits", "10000", 65536},     {"EightDigitsSigned", "FFFFFFFF", -1},
    {"NineDigitsOverflow", "123456789", 0},
};

INSTANTIATE_TEST_SUITE_P(Texts, HexFieldValueTest, testing::ValuesIn(kHexCases),
                         [](const testing::TestParamInfo<HexCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qire
