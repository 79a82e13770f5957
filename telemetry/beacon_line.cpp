#include "qire/telemetry/beacon_line.h"

#include <algorithm>
#include <array>
#include <vector>

namespace qire {
namespace {

constexpr std::string_view kMarker = "QIRE";
constexpr std::string_view kCallsign = "QX0TLM";
// Non-blank characters after the marker that hold the eleven byte fields.
constexpr int kFieldCharacters = 22;

char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Value of each byte as a hexadecimal digit, -1 for any other; a table
// because random digits defeat branch prediction.
constexpr std::array<std::int8_t, 256> kHexDigits = [] {
    std::array<std::int8_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        table[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(
            c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1);
    }
    return table;
}();

int HexDigit(char c)
{
    return kHexDigits[static_cast<unsigned char>(c)];
}

// Removes every occurrence of `word` from `text` in one left-to-right pass.
// Matching reads only the part not yet written back, so characters brought
// together by a removal are not searched again. An occurrence starting at
// `read` (a position in the text as it was before the pass) stays when
// keep(read) is true; each removal's position in the result is passed to
// removedAt.
template <class Keep, class RemovedAt>
void RemoveWord(std::string& text, std::string_view word, Keep keep, RemovedAt removedAt)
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
            if (keep(read)) {
                for (std::size_t i = 0; i < len; ++i)
                    data[write++] = data[read++];
            } else {
                removedAt(write);
                read += len;
            }
        } else {
            data[write++] = data[read++];
        }
    }
    text.resize(write);
}

void RemoveWord(std::string& text, std::string_view word)
{
    RemoveWord(text, word, [](std::size_t) { return false; }, [](std::size_t) {});
}

// Start positions of a "DE" that touches one of the field characters after
// the marker at `marker`: [from, to]; an empty range when there is none.
std::pair<std::size_t, std::size_t> FieldDeStarts(const std::string& text, std::size_t marker)
{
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
    // "DE" at s touches [first, last] when s + 1 >= first and s <= last
    // (first lies after the marker, so first - 1 does not wrap).
    return {first - 1, last};
}

// Whether the callsign follows position `from` after blanks only: a "DE"
// there starts the next frame's "DE QX0TLM".
bool CallsignFollows(const std::string& text, std::size_t from)
{
    while (from < text.size() && text[from] == ' ')
        ++from;
    return text.compare(from, kCallsign.size(), kCallsign) == 0;
}

}  // namespace

void NormaliseBeaconLine(std::string_view line, std::string_view separatorWord, std::string& out)
{
    out.resize(line.size());
    for (std::size_t i = 0; i < line.size(); ++i)
        out[i] = UpperAscii(line[i]);

    // Where separators were removed: a frame ends at a separator.
    thread_local std::vector<std::size_t> separatorsAt;
    separatorsAt.clear();
    RemoveWord(out, separatorWord, [](std::size_t) { return false; },
               [](std::size_t at) { separatorsAt.push_back(at); });

    // "DE" is a data byte where it touches the field characters after the
    // first marker, unless it is the start of the next frame: the callsign
    // follows it, or a separator lies between the marker and it.
    const std::size_t marker = out.find(kMarker);
    if (marker == std::string::npos) {
        RemoveWord(out, "DE");
    } else {
        const auto [keepFrom, keepTo] = FieldDeStarts(out, marker);
        const auto separator = std::lower_bound(separatorsAt.begin(), separatorsAt.end(), marker + kMarker.size());
        const std::size_t frameEnd = separator == separatorsAt.end() ? std::string::npos : *separator;
        // The pass writes behind the position it reads, so what follows
        // an occurrence is still the text before the pass.
        RemoveWord(out, "DE",
                   [&, keepFrom = keepFrom, keepTo = keepTo](std::size_t s) {
                       return s >= keepFrom && s <= keepTo && s < frameEnd && !CallsignFollows(out, s + 2);
                   },
                   [](std::size_t) {});
    }
    for (std::string_view word : {kCallsign, std::string_view("DIGI"), std::string_view("ON"),
                                  std::string_view("OFF"), std::string_view(" ")})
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

namespace {

// Whether the line holds the letters Q, I, R, E in that order, in either case.
// Removing noise words only deletes characters, so a line without them can
// never start with the marker.
bool MayHoldMarker(std::string_view line)
{
    static constexpr char kUpper[] = "QIRE";
    static constexpr char kLower[] = "qire";
    int matched = 0;
    for (char c : line) {
        if (c == kUpper[matched] || c == kLower[matched]) {
            if (++matched == 4)
                return true;
        }
    }
    return false;
}

bool EqualsUpper(std::string_view token, std::string_view word)
{
    if (token.size() != word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (UpperAscii(token[i]) != word[i])
            return false;
    }
    return true;
}

// A blank-separated token that the noise-word passes remove whole. With the
// pasted separator "HI HI" no token qualifies as a separator: a line holding
// "HI" tokens takes the general path.
bool IsNoiseToken(std::string_view token, bool logSeparator)
{
    switch (token.size()) {
    case 2:
        return EqualsUpper(token, "DE") || EqualsUpper(token, "ON");
    case 3:
        return EqualsUpper(token, "OFF");
    case 4:
        return EqualsUpper(token, "DIGI") || (logSeparator && EqualsUpper(token, "HIHI"));
    case 6:
        return EqualsUpper(token, "QX0TLM");
    default:
        return false;
    }
}

// CalibratedValue of every channel and byte, worked out once by that same
// function, so the values are the same to the last bit.
using CalibrationTable = std::array<std::array<double, 256>, ChannelCount>;
const CalibrationTable& Calibrations()
{
    static const CalibrationTable table = [] {
        CalibrationTable values{};
        for (int k = 1; k < ChannelCount; ++k) {
            for (int b = 0; b < 256; ++b)
                values[static_cast<std::size_t>(k)][static_cast<std::size_t>(b)] = CalibratedValue(k, b);
        }
        return values;
    }();
    return table;
}

// Fills the record from the eleven fields; a field not in `known` (bit k
// for field k, 1 to 11) is unknown: its value is 0 and the text keeps its
// two signs as received ("?3"). Every field known makes a decoded frame.
void FillFields(FrameRecord& record, const std::array<std::uint8_t, 11>& bytes, std::uint16_t known,
                const char* fieldText)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    constexpr std::uint16_t kAllChannels = (1u << ChannelCount) - 1;
    const CalibrationTable& calibrations = Calibrations();
    char formatted[4 + 11 * 3] = {'Q', 'I', 'R', 'E'};
    record.Value[0] = 0;
    record.Field[0] = 0;
    for (int k = 1; k <= 11; ++k) {
        const bool read = ((known >> k) & 1u) != 0;
        const std::uint8_t b = read ? bytes[static_cast<std::size_t>(k - 1)] : 0;
        record.Field[static_cast<std::size_t>(k)] = b;
        record.Value[static_cast<std::size_t>(k)] = read ? calibrations[static_cast<std::size_t>(k)][b] : 0.0;
        char* at = formatted + 4 + 3 * (k - 1);
        at[0] = ' ';
        if (read) {
            at[1] = kDigits[b >> 4];
            at[2] = kDigits[b & 15];
        } else {
            at[1] = fieldText[2 * (k - 1)];
            at[2] = fieldText[2 * (k - 1) + 1];
        }
    }
    record.Text.assign(formatted, sizeof formatted);
    const bool whole = (known | 1u) == kAllChannels;
    record.KnownChannels = static_cast<std::uint16_t>(known | 1u);  // channel 0 has no field: always known
    record.State = whole ? FrameState::Decoded : FrameState::Partial;
}

void FillDecoded(FrameRecord& record, const std::array<std::uint8_t, 11>& bytes)
{
    FillFields(record, bytes, (1u << ChannelCount) - 1, nullptr);
}

// The shape nearly every received frame has: blank-separated noise words,
// the marker, eleven two-digit fields, noise words. For such a line the
// noise-word passes only drop whole tokens and the fields are all data, so
// the result is known without running them. Returns false for any other
// shape, which the general path then decides.
bool DecodeWellFormedFrame(std::string_view line, std::string_view separatorWord, FrameRecord& record)
{
    const bool logSeparator = separatorWord == LogSeparatorWord;
    if (!logSeparator && separatorWord != PastedSeparatorWord)
        return false;
    std::array<std::uint8_t, 11> bytes{};
    int fields = -1;  // -1 until the marker
    bool lastByteMayEndFrame = false;
    const char* p = line.data();
    const std::size_t n = line.size();
    std::size_t i = 0;
    for (;;) {
        while (i < n && p[i] == ' ')
            ++i;
        if (i == n)
            break;
        const std::size_t start = i;
        while (i < n && p[i] != ' ')
            ++i;
        const std::string_view token(p + start, i - start);
        if (lastByteMayEndFrame && !(logSeparator && EqualsUpper(token, LogSeparatorWord))) {
            // A last byte DE followed by the callsign is the next frame's
            // start: the general path decides.
            if (EqualsUpper(token, kCallsign))
                return false;
            lastByteMayEndFrame = false;
        }
        if (fields >= 0 && fields < 11) {
            if (token.size() != 2)
                return false;
            const int high = HexDigit(token[0]);
            const int low = HexDigit(token[1]);
            if (high < 0 || low < 0)
                return false;
            bytes[static_cast<std::size_t>(fields++)] = static_cast<std::uint8_t>(high * 16 + low);
            lastByteMayEndFrame = fields == 11 && bytes[10] == 0xDE;
        } else if (IsNoiseToken(token, logSeparator)) {
            continue;
        } else if (fields < 0 && EqualsUpper(token, kMarker)) {
            fields = 0;
            // Nearly always the fields follow as " XX" eleven times: read
            // them in place.
            constexpr std::size_t kFieldsLength = 11 * 3;
            if (n - i >= kFieldsLength && (n - i == kFieldsLength || p[i + kFieldsLength] == ' ')) {
                bool plain = true;
                for (std::size_t k = 0; k < 11 && plain; ++k) {
                    const char* field = p + i + 3 * k;
                    const int high = HexDigit(field[1]);
                    const int low = HexDigit(field[2]);
                    plain = field[0] == ' ' && high >= 0 && low >= 0;
                    bytes[k] = static_cast<std::uint8_t>(high * 16 + low);
                }
                if (plain) {
                    fields = 11;
                    i += kFieldsLength;
                    lastByteMayEndFrame = bytes[10] == 0xDE;
                }
            }
        } else {
            return false;
        }
    }
    if (fields != 11)
        return false;
    FillDecoded(record, bytes);
    return true;
}

}  // namespace

LineKind DecodeLine(std::string_view line, std::string_view separatorWord, FrameRecord& record)
{
    if (DecodeWellFormedFrame(line, separatorWord, record))
        return LineKind::Decoded;
    if (!MayHoldMarker(line))
        return LineKind::NotAFrame;

    // The general path: every noise-word pass in turn.
    thread_local std::string text;
    NormaliseBeaconLine(line, separatorWord, text);
    if (text.compare(0, kMarker.size(), kMarker) != 0)
        return LineKind::NotAFrame;
    if (text.size() != FrameLength) {
        record.State = FrameState::Incomplete;
        record.Text = text;
        return LineKind::Incomplete;
    }
    // A field of two hexadecimal digits is read. A field holding "?" is
    // unknown, as long as its other sign is a hexadecimal digit or "?" too,
    // and the frame is partial: the reader marked a sign it could not read,
    // in its place, and the other fields stand. Any other sign in a field
    // (T, X, a NUL byte), even beside a "?", is one the reader took
    // for something it cannot be, without knowing it was wrong: nothing it
    // wrote in that frame can be trusted, and the frame is garbled. So is a
    // frame with no field read: it has nothing to show.
    std::array<std::uint8_t, 11> bytes{};
    std::uint16_t known = 0;
    const char* fieldText = text.data() + kMarker.size();
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        const char high = fieldText[2 * k];
        const char low = fieldText[2 * k + 1];
        if (HexDigit(high) >= 0 && HexDigit(low) >= 0) {
            bytes[k] = static_cast<std::uint8_t>(HexDigit(high) * 16 + HexDigit(low));
            known = static_cast<std::uint16_t>(known | (1u << (k + 1)));
            continue;
        }
        const bool unknown = (high == UnknownSign || HexDigit(high) >= 0) && (low == UnknownSign || HexDigit(low) >= 0);
        if (!unknown) {
            record.State = FrameState::Garbled;
            record.Text = text;
            return LineKind::Garbled;
        }
    }
    if (known == 0) {
        record.State = FrameState::Garbled;
        record.Text = text;
        return LineKind::Garbled;
    }
    FillFields(record, bytes, known, fieldText);
    return record.State == FrameState::Decoded ? LineKind::Decoded : LineKind::Partial;
}

LineKind DecodeBeaconLine(TelemetryState& state, std::string_view line, std::string_view separatorWord)
{
    // Lines beyond the store still count; they are decoded into a scratch
    // record so that the kind can be told.
    thread_local FrameRecord beyondStore;
    const std::int64_t next = state.FrameCount + 1;
    FrameRecord& target = FrameStore::Holds(next) ? state.FrameStore(next) : beyondStore;
    const LineKind kind = DecodeLine(line, separatorWord, target);
    if (kind != LineKind::NotAFrame)
        ++state.FrameCount;
    return kind;
}

}  // namespace qire
