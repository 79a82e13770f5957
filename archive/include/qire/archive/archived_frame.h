// One frame as the archive keeps it, and the sharing queue's view of it.
#pragma once

#include "qire/telemetry/frame_store.h"
#include "qire/telemetry/utc_time.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qire::archive {

// The eleven byte fields of a frame (channels 1 to 11).
inline constexpr std::size_t FieldCount = 11;
// Bit k of a known-fields mask: field k (channel k + 1) was read.
inline constexpr std::uint16_t AllFields = (1u << FieldCount) - 1;

// Whether field k of a frame in `state` with `knownFields` holds a value:
// every field of a whole frame, the read ones of a partial one, none else.
inline bool FieldKnown(FrameState state, std::uint16_t knownFields, std::size_t k)
{
    return state == FrameState::Decoded || (state == FrameState::Partial && ((knownFields >> k) & 1u) != 0);
}

struct ArchivedFrame {
    std::optional<UtcMs> Utc;  // unknown when nothing said when it was heard
    std::string Source;        // recording or log name, or the live input
    std::string Station;       // the callsign of the station that heard it; may be empty
    FrameState State = FrameState::Decoded;
    std::string Text;          // the frame's normalised text ("QIRE 89 CF ...")
    std::array<std::uint8_t, FieldCount> Fields{};  // meaningful where Known(k)
    std::uint16_t KnownFields = AllFields;          // of a partial frame: the fields read
    // How sure the audio decoder was of each field, 0 to 1; none for text.
    std::optional<std::array<float, FieldCount>> Confidence;
    std::optional<double> PitchHz;  // from audio only
    std::optional<double> Wpm;
    std::optional<double> SnrDb;

    bool Known(std::size_t k) const { return FieldKnown(State, KnownFields, k); }
};

struct StoredFrame {
    std::int64_t Id = 0;
    ArchivedFrame Frame;
};

// What a chart over time needs of a frame, without its texts: a History
// of 100,000 frames reads only these.
struct TimedFields {
    std::int64_t Id = 0;
    UtcMs Utc = 0;
    FrameState State = FrameState::Decoded;
    std::array<std::uint8_t, FieldCount> Fields{};  // meaningful where Known(k)
    std::uint16_t KnownFields = AllFields;

    bool Known(std::size_t k) const { return FieldKnown(State, KnownFields, k); }
};

// Takes a decoder record: state, text and the byte fields (of a partial
// record the fields read; the others are 0 and not known).
ArchivedFrame FromRecord(const FrameRecord& record);
// The decoder record again (values calibrated from the known fields).
FrameRecord ToRecord(const ArchivedFrame& frame);

enum class ShareState { Queued = 0, Sent = 1, Failed = 2 };

struct ShareItem {
    std::int64_t FrameId = 0;
    int Attempts = 0;
    ArchivedFrame Frame;
};

struct ShareCounts {
    std::int64_t Queued = 0;
    std::int64_t Sent = 0;
    std::int64_t Failed = 0;
};

}  // namespace qire::archive
