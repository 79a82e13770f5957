#include "decoder/beacon_line.h"

#include <array>

namespace qire {
namespace {

constexpr std::string_view kMarker = "QIRE";
// Non-blank characters after the marker that hold the eleven byte fields.
constexpr int kFieldCharacters = 22;

char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Removes every occurrence of `word` from `text` in one left-to-right pass.
// Matching reads only the part not yet written back, so characters brought
// together by a removal are not searched again. Occurrences starting in
// [keepFrom, keepTo] stay.
void RemoveWord(std::string& text, std::string_view word, std::size_t keepFrom = 1, std::size_t keepTo = 0)
{
    const std::size_t size = text.size();
    const std::size_t len = word.size();
    if (len == 0 || size < len)
        return;
    char* data = text.data();
    std::size_t write = 0;
    std::size_t read = 0;
    while (read < size) {
        if (data[read] == word[0] && size - read >= len && std::string_view(data + read, len) == word) {
            if (read >= keepFrom && read <= keepTo) {
                for (std::size_t i = 0; i < len; ++i)
                    data[write++] = data[read++];
            } else {
                read += len;
            }
        } else {
            data[write++] = data[read++];
        }
    }
    text.resize(write);
}

// Start positions of a "DE" that touches one of the field characters after
// the first marker: [from, to]. Returns an empty range when there is no marker.
std::pair<std::size_t, std::size_t> ProtectedDeStarts(const std::string& text)
{
    const std::size_t marker = text.find(kMarker);
    if (marker == std::string::npos)
        return {1, 0};
    std::size_t first = std::string::npos;
    std::size_t last = std::string::npos;
    int seen = 0;
    for (std::size_t i = marker + kMarker.size(); i < text.size() && seen < kFieldCharacters; ++i) {
        if (text[i] == ' ')
            continue;
        if (first == std::string::npos)
            first = i;
        last = i;
        ++seen;
    }
    if (first == std::string::npos)
        return {1, 0};
    // "DE" at s touches [first, last] when s + 1 >= first and s <= last.
    return {first == 0 ? 0 : first - 1, last};
}

}  // namespace

void NormaliseBeaconLine(std::string_view line, std::string_view separatorWord, std::string& out)
{
    out.resize(line.size());
    for (std::size_t i = 0; i < line.size(); ++i)
        out[i] = UpperAscii(line[i]);

    RemoveWord(out, separatorWord);
    const auto [keepFrom, keepTo] = ProtectedDeStarts(out);
    RemoveWord(out, "DE", keepFrom, keepTo);
    for (std::string_view word : {"QX0TLM", "DIGI", "ON", "OFF", " "})
        RemoveWord(out, word);
}

std::int32_t HexFieldValue(std::string_view text)
{
    if (text.size() >= 2) {
        const char a = UpperAscii(text[0]);
        const char b = UpperAscii(text[1]);
        if ((a == '0' && b == 'X') || (a == '&' && b == 'H'))
            text.remove_prefix(2);
    }
    std::uint32_t value = 0;
    int digits = 0;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n')
            continue;
        const int digit = HexDigit(c);
        if (digit < 0)
            break;
        if (++digits > 8)
            return 0;  // does not fit 32 bits
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    if (digits <= 4)
        return value >= 0x8000u ? static_cast<std::int32_t>(value) - 0x10000 : static_cast<std::int32_t>(value);
    return static_cast<std::int32_t>(value);
}

double CalibratedValue(int channel, std::int32_t b)
{
    const double x = b;
    switch (channel) {
    case 1:
    case 2:
    case 3:
        return 0.0241568 * x;
    case 4:
        return 0.0362352 * x;
    case 6:
    case 7:
        return (0.0120784 * x - 0.424) / 0.00625;
    case 8:
        return 1000 * (0.0109116 * x - 1.3967);
    case 9:
        return 0.795968 * x - 171.5;
    case 10:
        return 0.214996 * x - 151.9;
    default:  // 5 and 11 are raw status bytes; 0 has no field
        return channel == 0 ? 0.0 : x;
    }
}

LineKind DecodeLine(std::string_view line, std::string_view separatorWord, FrameRecord& record)
{
    std::string& text = record.Text;
    NormaliseBeaconLine(line, separatorWord, text);
    if (text.compare(0, kMarker.size(), kMarker) != 0)
        return LineKind::NotAFrame;
    if (text.size() != FrameLength) {
        record.State = FrameState::Incomplete;
        return LineKind::Incomplete;
    }
    for (std::size_t i = kMarker.size(); i < FrameLength; ++i) {
        if (HexDigit(text[i]) < 0) {
            record.State = FrameState::Garbled;
            return LineKind::Garbled;
        }
    }

    std::array<char, 4 + 11 * 3> formatted{'Q', 'I', 'R', 'E'};
    record.Value[0] = 0;
    for (int k = 1; k <= 11; ++k) {
        const std::string_view field(text.data() + 2 + 2 * k, 2);
        record.Value[static_cast<std::size_t>(k)] = CalibratedValue(k, HexFieldValue(field));
        const std::size_t at = 4 + 3 * static_cast<std::size_t>(k - 1);
        formatted[at] = ' ';
        formatted[at + 1] = field[0];
        formatted[at + 2] = field[1];
    }
    text.assign(formatted.data(), formatted.size());
    record.State = FrameState::Decoded;
    return LineKind::Decoded;
}

LineKind DecodeBeaconLine(TelemetryState& state, std::string_view line, std::string_view separatorWord)
{
    // Lines beyond the store still count; they are decoded into a scratch
    // record so that the kind can be told.
    thread_local FrameRecord scratch;
    const std::int64_t next = state.FrameCount + 1;
    FrameRecord& target = FrameStore::Holds(next) ? state.FrameStore(next) : scratch;

    // Decode into a copy of the text buffer so that a line which is no frame
    // leaves the record's text as it was.
    thread_local FrameRecord work;
    const LineKind kind = DecodeLine(line, separatorWord, work);
    if (kind == LineKind::NotAFrame)
        return kind;
    ++state.FrameCount;
    target.State = work.State;
    target.Text.swap(work.Text);
    if (kind == LineKind::Decoded)
        target.Value = work.Value;
    return kind;
}

}  // namespace qire
