// The text report of one frame: the same value texts and status words that
// the window shows, 22 lines ended by CR LF.
#pragma once

#include "qire/telemetry/channel_table.h"
#include "qire/telemetry/frame_store.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qire {

// The report of `record`, numbered `frameNumber`; in a partial frame's
// report each value not received, status byte and status word too, is "?".
// A record that the current load did not decode, wholly or partly, gives one
// line instead, such as "Frame 3 is garbled: QIRE0189...".
std::string FrameReportText(const ChannelTable& channels, const FrameRecord& record, std::int64_t frameNumber,
                            std::string_view decimalSeparator);

// Appends the report to `out` (for writers that report many frames).
void AppendFrameReport(std::string& out, const ChannelTable& channels, const FrameRecord& record,
                       std::int64_t frameNumber, std::string_view decimalSeparator);

// The three lines written to a log's report when its load starts; the report
// of the first frame shown replaces them.
std::string ProvisionalReportHeader();

}  // namespace qire
