// One beacon line through the decoder with both separators. Besides not
// crashing: case does not matter, a decoded frame is well formed, and the
// kind agrees with the normalised line.
#include "decoder/beacon_line.h"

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

void Check(std::string_view line, std::string_view separator)
{
    FrameRecord record;
    const LineKind kind = DecodeLine(line, separator, record);
    std::string normalised;
    NormaliseBeaconLine(line, separator, normalised);

    FrameRecord lower;
    if (DecodeLine(LowerAscii(line), separator, lower) != kind)
        std::abort();

    switch (kind) {
    case LineKind::NotAFrame:
        if (normalised.compare(0, 4, "QIRE") == 0)
            std::abort();
        break;
    case LineKind::Incomplete:
        if (normalised.size() == FrameLength || record.Text != normalised || lower.Text != record.Text)
            std::abort();
        break;
    case LineKind::Garbled:
        if (normalised.size() != FrameLength || record.Text != normalised)
            std::abort();
        break;
    case LineKind::Decoded:
        if (record.Text.size() != 37 || record.Text != lower.Text || record.Value != lower.Value)
            std::abort();
        for (int k = 1; k <= 11; ++k) {
            const std::int32_t b = HexFieldValue(std::string_view(record.Text).substr(2 + 3 * k, 2));
            if (b < 0 || b > 255 || record.Value[k] != CalibratedValue(k, b))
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
