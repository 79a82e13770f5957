// The bytes of a file turned into the text that the frame builder and the
// settings reader take, as they stream in. The first bytes decide:
// - a UTF-8 byte-order mark is skipped;
// - a UTF-16 mark (little or big endian) makes the rest UTF-16, turned into
//   UTF-8 (a code unit or surrogate pair cut between chunks included; a lone
//   surrogate and an odd last byte become U+FFFD);
// - anything else is 8-bit text, taken byte for byte;
// - except text without a mark that looks like no text: more than a quarter
//   of its first 1024 bytes (of all of it when shorter) are NUL bytes, as in
//   /dev/zero, most binary files, and UTF-16 without a mark. Real logs hold
//   a NUL only where a sign was misread; the rule leaves them alone.
// To give that verdict before any text, up to 1024 bytes without a mark are
// held back (or fewer, up to the end of the file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qire {

class TextTranscoder {
public:
    enum class Encoding { Undecided, Bytes, Utf8Marked, Utf16Le, Utf16Be, NotText };

    // How many leading bytes are judged, and how many of them may be NUL.
    static constexpr std::size_t JudgedBytes = 1024;

    // Calls onText(std::string_view) with the text that `bytes` completes.
    template <typename OnText>
    void Feed(std::string_view bytes, OnText&& onText);

    // The bytes have ended: whatever was held back is judged and handed on.
    template <typename OnText>
    void Finish(OnText&& onText);

    // NotText once the bytes were judged no text (nothing was handed on).
    Encoding Found() const { return encoding_; }
    bool NotText() const { return encoding_ == Encoding::NotText; }

private:
    // Decides the encoding from the first bytes `head` when it can (or
    // must: `atEnd`); the text after a mark starts at headStart_.
    bool Decide(std::string_view head, bool atEnd);
    // UTF-16 bytes to UTF-8 in out_ (cleared first).
    void ConvertUtf16(std::string_view bytes);
    void FinishUtf16();
    void AppendCodePoint(std::uint32_t c);

    template <typename OnText>
    void Pass(std::string_view bytes, OnText& onText)
    {
        if (bytes.empty())
            return;
        if (encoding_ == Encoding::Utf16Le || encoding_ == Encoding::Utf16Be) {
            ConvertUtf16(bytes);
            if (!out_.empty())
                onText(std::string_view(out_));
        } else {
            onText(bytes);
        }
    }

    Encoding encoding_ = Encoding::Undecided;
    std::string head_;         // bytes held back until the encoding is known
    std::size_t headStart_ = 0;
    std::string out_;          // UTF-8 made from UTF-16
    int oddByte_ = -1;         // first byte of a UTF-16 code unit cut between chunks
    std::uint32_t high_ = 0;   // a high surrogate waiting for its partner
};

template <typename OnText>
void TextTranscoder::Feed(std::string_view bytes, OnText&& onText)
{
    if (encoding_ == Encoding::NotText)
        return;
    if (encoding_ != Encoding::Undecided) {
        Pass(bytes, onText);
        return;
    }
    if (head_.empty() && Decide(bytes, false)) {
        if (encoding_ != Encoding::NotText)
            Pass(bytes.substr(headStart_), onText);
        return;
    }
    head_.append(bytes);
    if (!Decide(head_, false))
        return;
    std::string head;
    head.swap(head_);  // no longer needed: its memory goes
    if (encoding_ != Encoding::NotText)
        Pass(std::string_view(head).substr(headStart_), onText);
}

template <typename OnText>
void TextTranscoder::Finish(OnText&& onText)
{
    if (encoding_ == Encoding::Undecided) {
        Decide(head_, true);
        std::string head;
        head.swap(head_);
        if (encoding_ != Encoding::NotText)
            Pass(std::string_view(head).substr(headStart_), onText);
    }
    if (encoding_ == Encoding::Utf16Le || encoding_ == Encoding::Utf16Be) {
        FinishUtf16();
        if (!out_.empty())
            onText(std::string_view(out_));
    }
}

// A whole text at once (the settings as text, tests, fuzzers).
template <typename OnText>
TextTranscoder::Encoding TranscodeText(std::string_view bytes, OnText&& onText)
{
    TextTranscoder transcoder;
    transcoder.Feed(bytes, onText);
    transcoder.Finish(onText);
    return transcoder.Found();
}

}  // namespace qire
