// File bytes to text: byte-order marks, UTF-16 in chunks cut anywhere, and
// the rule for bytes that look like no text.
#include "qire/telemetry/text_transcoder.h"
#include "qire/test/text_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace qire {
namespace {

using Encoding = TextTranscoder::Encoding;
using test::Utf16;

// What one run gave: the pieces of text joined, and the encoding settled on.
struct Transcoded {
    std::string Text;
    Encoding Found;
};

// Fed in chunks of `chunkSize` (0: all at once).
Transcoded Transcode(std::string_view bytes, std::size_t chunkSize)
{
    Transcoded result;
    TextTranscoder transcoder;
    auto add = [&](std::string_view text) { result.Text += text; };
    // Size 0 steps past the end, so one Feed gets everything. Empty input never enters the loop,
    // and Finish alone must settle the encoding.
    const std::size_t step = chunkSize == 0 ? bytes.size() + 1 : chunkSize;
    for (std::size_t at = 0; at < bytes.size(); at += step)
        transcoder.Feed(bytes.substr(at, step), add);
    // Short input may be judged only here, and half a unit or a high surrogate still waiting for
    // its partner comes out as U+FFFD. Found is therefore asked afterwards.
    transcoder.Finish(add);
    result.Found = transcoder.Found();
    return result;
}

const std::string kLog = "DE QX0TLM QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2\r\nQIRE 01\r\n";

struct TranscodeCase {
    const char* name;
    std::string bytes;
    std::string text;
    Encoding found;
};

class TranscodeTest : public testing::TestWithParam<TranscodeCase> {};

// Chunks of 1 cut every mark, unit and surrogate pair; odd sizes cut units in the middle. Neither
// the text nor the encoding may depend on where the cuts fall.
TEST_P(TranscodeTest, SameTextWholeAndInEveryChunkSize)
{
    const TranscodeCase& c = GetParam();
    for (const std::size_t size : {0, 1, 2, 3, 5, 7, 64}) {
        const Transcoded got = Transcode(c.bytes, static_cast<std::size_t>(size));
        EXPECT_EQ(got.Text, c.text) << "chunk size " << size;
        EXPECT_EQ(got.Found, c.found) << "chunk size " << size;
    }
}

// Marked UTF-16 comes out as UTF-8, while unmarked bytes pass unchanged even where they are not
// valid UTF-8. U+1F4E1 is D83D DCE1 in UTF-16 and F0 9F 93 A1 in UTF-8. One NUL in 4 bytes is
// still text, 2 in 7 are too many, and ASCII as UTF-16 without its mark is half NULs. Some
// literals are split because a hex escape would take a following "b" as one more digit.
const TranscodeCase kTranscodeCases[] = {
    {"PlainBytesAsTheyAre", kLog + "caf\xE9\x80", kLog + "caf\xE9\x80", Encoding::Bytes},
    {"Utf8MarkSkipped", "\xEF\xBB\xBF" + kLog, kLog, Encoding::Utf8Marked},
    {"Utf8MarkOnlyAtTheStart", "x\xEF\xBB\xBF", "x\xEF\xBB\xBF", Encoding::Bytes},
    {"StartOfAMarkIsText", "\xEF\xBB", "\xEF\xBB", Encoding::Bytes},
    {"Utf16LittleEndian", Utf16(u"QIRE 01 \u00B0\r\n", true), "QIRE 01 \xC2\xB0\r\n", Encoding::Utf16Le},
    {"Utf16BigEndian", Utf16(u"QIRE \u20AC\n", false), "QIRE \xE2\x82\xAC\n", Encoding::Utf16Be},
    {"Utf16SurrogatePair", Utf16(u"a\U0001F4E1b", true), "a\xF0\x9F\x93\xA1" "b", Encoding::Utf16Le},
    {"Utf16LoneSurrogates", Utf16(std::u16string{u'a', 0xD800, u'b', 0xDC00}, false),
     "a\xEF\xBF\xBD" "b\xEF\xBF\xBD", Encoding::Utf16Be},
    {"Utf16HighSurrogateAtTheEnd", Utf16(std::u16string{u'a', 0xD83D}, true), "a\xEF\xBF\xBD", Encoding::Utf16Le},
    {"Utf16OddLastByte", Utf16(u"ab", true) + "c", "ab\xEF\xBF\xBD", Encoding::Utf16Le},
    {"Utf16NulIsText", Utf16(std::u16string(600, u'\0'), true), std::string(600, '\0'), Encoding::Utf16Le},
    {"Empty", "", "", Encoding::Bytes},
    {"FewNulsAmongText", kLog + std::string(3, '\0') + kLog, kLog + std::string(3, '\0') + kLog, Encoding::Bytes},
    {"QuarterNulsIsStillText", std::string(1, '\0') + "abc", std::string(1, '\0') + "abc", Encoding::Bytes},
    {"MoreThanAQuarterNulsIsNoText", std::string(2, '\0') + "abcde", "", Encoding::NotText},
    {"OnlyNuls", std::string(5000, '\0'), "", Encoding::NotText},
    {"Utf16WithoutMarkIsNoText", Utf16(u"QIRE 01 02 03\r\n", true, false), "", Encoding::NotText},
    // Only the first 1024 bytes are judged: NULs after them are text.
    {"NulsAfterTheJudgedBytes", std::string(1024, 'x') + std::string(2000, '\0'),
     std::string(1024, 'x') + std::string(2000, '\0'), Encoding::Bytes},
};

// The names become part of the test names, so they must be unique and hold no blanks or dashes.
INSTANTIATE_TEST_SUITE_P(Bytes, TranscodeTest, testing::ValuesIn(kTranscodeCases),
                         [](const testing::TestParamInfo<TranscodeCase>& info) { return std::string(info.param.name); });

// Nothing held back once the encoding is known: a marked file's text comes
// out with the chunk that holds it.
TEST(TextTranscoder, HoldsBackOnlyWhatItMustJudge)
{
    TextTranscoder transcoder;
    std::string text;
    auto add = [&](std::string_view t) { text += t; };
    transcoder.Feed("\xEF\xBB\xBFQIRE", add);
    EXPECT_EQ(text, "QIRE");
    TextTranscoder plain;
    std::string plainText;
    // One byte short of the 1024 that are judged. The next byte completes them, and all 1024 then
    // come out without a call to Finish.
    plain.Feed(std::string(1023, 'x'), [&](std::string_view t) { plainText += t; });
    EXPECT_EQ(plainText, "") << "held until 1024 bytes or the end";
    plain.Feed("y", [&](std::string_view t) { plainText += t; });
    EXPECT_EQ(plainText.size(), 1024u);
}

}  // namespace
}  // namespace qire
