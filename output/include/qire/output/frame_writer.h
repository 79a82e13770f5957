// The frame output formats (CSV, JSON Lines, frame reports one after the
// other): each turns a frame into text appended to an output buffer. Shared
// by qire-decode and whoever else exports frames.
#pragma once

#include "qire/telemetry/channel_table.h"
#include "qire/telemetry/frame_store.h"
#include "qire/telemetry/heard_at.h"
#include "qire/telemetry/utc_time.h"
#include "qire/output/number_text.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qire {

// Text: the Morse text the frames come from (decoded from a recording, or
// the input as it is); no frame writer.
enum class OutputFormat { Csv, Report, Json, Text };

// One frame marker line of one input file.
struct FrameRow {
    std::string_view File;  // as given on the command line, "-" for standard input
    std::int64_t Number;    // position of the marker line in its file, from 1
    const FrameRecord& Record;
    const HeardAt* Heard = nullptr;  // where it was heard, for a frame from a recording
    std::optional<UtcMs> Utc;        // when it was heard, when that is known
};

class FrameWriter {
public:
    virtual ~FrameWriter() = default;
    // Whatever comes before the first frame (a header line).
    virtual void Begin(std::string& /*out*/) {}
    virtual void Write(std::string& out, const FrameRow& row) = 0;
};

// AppendNumberText of a decoded record's value of `channel`, taken from a
// table made once for every field value (a decoded value is always
// CalibratedValue of its field).
void AppendChannelValue(std::string& out, const FrameRecord& record, std::size_t channel);

// The numbers of where a frame was heard, in the order of the CSV columns
// start_s, end_s, pitch_hz, wpm, snr_db, each with its decimals.
inline std::array<std::pair<double, int>, 5> HeardFields(const HeardAt& heard)
{
    return {{{heard.StartSeconds, 3}, {heard.EndSeconds, 3}, {heard.PitchHz, 1}, {heard.Wpm, 1}, {heard.SnrDb, 1}}};
}

// Digits after the point of a frame's confidence (its probability).
inline constexpr int ConfidenceDecimals = 4;

// The writer for `format` (none for Text). The report format writes `decimalSeparator`.
std::unique_ptr<FrameWriter> MakeFrameWriter(OutputFormat format, const ChannelTable& channels,
                                             std::string_view decimalSeparator);

}  // namespace qire
