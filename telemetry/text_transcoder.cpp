/*
 * Decides from the first bytes of an input how it is encoded, and turns UTF-16 into UTF-8 piece by
 * piece. Decide sets encoding_ and headStart_, the length of the mark to skip; ConvertUtf16 relies
 * on encoding_ for the byte order. A byte or a high surrogate left over at the end of a piece
 * waits in oddByte_ or high_ for the next call, and FinishUtf16 settles what is still waiting.
 * Both clear out_ first, so its text must be taken before the next call.
 */
#include "qire/telemetry/text_transcoder.h"

#include <algorithm>

namespace qire {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

}  // namespace

bool TextTranscoder::Decide(std::string_view head, bool atEnd)
{
    for (const auto& [mark, encoding] : {std::pair{kUtf8Mark, Encoding::Utf8Marked},
                                         std::pair{kUtf16LeMark, Encoding::Utf16Le},
                                         std::pair{kUtf16BeMark, Encoding::Utf16Be}}) {
        if (head.starts_with(mark)) {
            encoding_ = encoding;
            headStart_ = mark.size();
            return true;
        }
        // The start of a mark: wait for the rest.
        if (!atEnd && head.size() < mark.size() && mark.starts_with(head))
            return false;
    }
    // Without a mark, the judgement waits for JudgedBytes bytes unless the input has ended before
    // that.
    if (!atEnd && head.size() < JudgedBytes)
        return false;
    const std::string_view judged = head.substr(0, JudgedBytes);
    const auto nuls = static_cast<std::size_t>(std::count(judged.begin(), judged.end(), '\0'));
    // More than a quarter of NULs means not text: of 100 bytes, 25 NULs still pass and 26 do not.
    // An empty input is Bytes.
    encoding_ = nuls * 4 > judged.size() ? Encoding::NotText : Encoding::Bytes;
    headStart_ = 0;
    return true;
}

void TextTranscoder::AppendCodePoint(std::uint32_t c)
{
    if (c < 0x80) {
        out_ += static_cast<char>(c);
    } else if (c < 0x800) {
        out_ += static_cast<char>(0xC0 | (c >> 6));
        out_ += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out_ += static_cast<char>(0xE0 | (c >> 12));
        out_ += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out_ += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out_ += static_cast<char>(0xF0 | (c >> 18));
        out_ += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out_ += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out_ += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void TextTranscoder::ConvertUtf16(std::string_view bytes)
{
    constexpr std::uint32_t kReplacement = 0xFFFD;
    out_.clear();
    const bool little = encoding_ == Encoding::Utf16Le;
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        // A negative oddByte_ means no byte is waiting; 0 cannot mean that, because it is a valid
        // byte.
        if (oddByte_ < 0) {
            oddByte_ = byte;
            continue;
        }
        const auto first = static_cast<std::uint32_t>(oddByte_);
        oddByte_ = -1;
        const std::uint32_t unit = little ? (first | (std::uint32_t{byte} << 8)) : ((first << 8) | byte);
        const bool isHigh = unit >= 0xD800 && unit <= 0xDBFF;
        const bool isLow = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high_ != 0) {
            if (isLow) {
                // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
                // = 0x1F600.
                AppendCodePoint(0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00));
                high_ = 0;
                continue;
            }
            // The waiting high surrogate has no partner and is replaced. The current unit is then
            // handled on its own below, so a second high surrogate can still begin a pair.
            AppendCodePoint(kReplacement);
            high_ = 0;
        }
        if (isHigh)
            high_ = unit;
        else
            AppendCodePoint(isLow ? kReplacement : unit);
    }
}

void TextTranscoder::FinishUtf16()
{
    out_.clear();
    if (high_ != 0)
        AppendCodePoint(0xFFFD);
    if (oddByte_ >= 0)
        AppendCodePoint(0xFFFD);
    // Back to the starting state, so that nothing left over is joined to bytes converted later.
    high_ = 0;
    oddByte_ = -1;
}

}  // namespace qire
