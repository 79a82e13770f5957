// One beacon line through the decoder with both separators. Besides not
// crashing: the decoder's result agrees with the general noise-word passes,
// case does not matter, and a decoded or partial frame is well formed.
#include "qire/telemetry/beacon_line.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace qire;

namespace {

std::string LowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// What the general noise-word passes make of the line decides the kind; the
// decoder's quicker paths must agree with it exactly. A field with "?" and
// otherwise hexadecimal digits is unknown; any other sign garbles the frame,
// and so does having no field read.
LineKind ExpectedKind(const std::string& normalised)
{
    if (normalised.compare(0, 4, "QIRE") != 0)
        return LineKind::NotAFrame;
    if (normalised.size() != FrameLength)
        return LineKind::Incomplete;
    int read = 0;
    for (std::size_t at = 4; at < normalised.size(); at += 2) {
        const char high = normalised[at];
        const char low = normalised[at + 1];
        if (IsHex(high) && IsHex(low))
            ++read;
        else if (!((IsHex(high) || high == '?') && (IsHex(low) || low == '?')))
            return LineKind::Garbled;
    }
    return read == 11 ? LineKind::Decoded : read == 0 ? LineKind::Garbled : LineKind::Partial;
}

std::string WithoutBlanks(std::string text)
{
    std::erase(text, ' ');
    return text;
}

void Check(std::string_view line, std::string_view separator)
{
    std::string normalised;
    NormaliseBeaconLine(line, separator, normalised);
    const LineKind expected = ExpectedKind(normalised);

    FrameRecord record;
    const LineKind kind = DecodeLine(line, separator, record);
    if (kind != expected)
        std::abort();

    FrameRecord lower;
    if (DecodeLine(LowerAscii(line), separator, lower) != kind)
        std::abort();

    switch (kind) {
    case LineKind::NotAFrame:
        break;
    case LineKind::Incomplete:
    case LineKind::Garbled:
        if (record.Text != normalised || lower.Text != record.Text)
            std::abort();
        break;
    case LineKind::Decoded:
    case LineKind::Partial:
        if (record.Text.size() != 37 || WithoutBlanks(record.Text) != normalised || record.Text != lower.Text ||
            record.Value != lower.Value || record.KnownChannels != lower.KnownChannels ||
            record.Decoded() != (kind == LineKind::Decoded) || !record.Known(0))
            std::abort();
        for (int k = 1; k <= 11; ++k) {
            const std::string_view field = std::string_view(record.Text).substr(2 + 3 * k, 2);
            const bool unknown = field.find('?') != std::string_view::npos;
            if (record.Known(static_cast<std::size_t>(k)) == unknown)
                std::abort();
            if (unknown) {
                if (record.Value[static_cast<std::size_t>(k)] != 0)
                    std::abort();
                continue;
            }
            const std::int32_t b = HexFieldValue(field);
            if (b < 0 || b > 255 || record.Value[static_cast<std::size_t>(k)] != CalibratedValue(k, b))
                std::abort();
        }
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    Check(line, LogSeparatorWord);
    Check(line, PastedSeparatorWord);
    HexFieldValue(line);
    return 0;
}
