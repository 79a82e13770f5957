// When a frame was heard, in UTC: milliseconds since 1970-01-01T00:00:00Z.
// Texts in both directions: ISO 8601 for output and for the user's --start,
// and the date-time forms that recorders put into metadata and file names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qire {

using UtcMs = std::int64_t;

// "2026-12-01T10:22:33.512Z": ISO 8601 with milliseconds and Z.
std::string UtcText(UtcMs time);
void AppendUtcText(std::string& out, UtcMs time);

// A date and a time of day, "2026-12-01T10:22:33" with T or a blank between
// them, optional fraction of a second, then Z, an offset (+02:00, -0500) or
// nothing. `zoneNeeded`: nothing is refused (the user's --start must say
// UTC); metadata without a zone is taken as UTC, as ground stations record.
// A date alone, or anything else, is no time.
std::optional<UtcMs> ParseUtc(std::string_view text, bool zoneNeeded);

// The time a log line begins with, as loggers write it:
// "2026-12-01 10:22:33 DE QX0TLM QIRE ...", "2026-12-01T10:22:33.250Z QIRE ...",
// "[2026/12/01 10:22:33 UTC] ...", "2026-12-01 10:22:33+01:00: ...". A time
// without a zone is taken as UTC, as stations log. `rest` is set to where
// the rest of the line begins (after the blanks, tabs, ':', ',', ';' and
// '|' that follow the time). Nothing when the line does not begin with a date
// and a time of day.
std::optional<UtcMs> LeadingUtc(std::string_view line, std::size_t& rest);

// The first date and time in a file name (its folders are ignored), in the
// forms recorders and ground-station networks use:
// "..._2026-12-01T10-22-33...", "2026-12-01_10:22:33", "20261201_102233",
// "20261201T102233Z". Taken as UTC.
std::optional<UtcMs> UtcFromFileName(std::string_view path);

// When a recording started: its metadata's time (`metadataText`, taken as
// UTC without a zone), else the date and time in its file name.
std::optional<UtcMs> RecordingStartUtc(std::string_view metadataText, std::string_view path);

}  // namespace qire
