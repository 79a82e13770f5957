/*
 * Converts between the decoder's frame record and the form the archive stores. Field k is channel
 * k + 1 in both directions, since channel 0 has no field.
 */
#include "qire/archive/archived_frame.h"

#include "qire/telemetry/beacon_line.h"

namespace qire::archive {

ArchivedFrame FromRecord(const FrameRecord& record)
{
    ArchivedFrame frame;
    frame.State = record.State;
    frame.Text = record.Text;
    frame.KnownFields = record.Decoded() ? AllFields : 0;
    // The shift drops the bit of channel 0: binary 1011, channels 0, 1 and 3, becomes 101, fields
    // 0 and 2.
    if (record.State == FrameState::Partial)
        frame.KnownFields = static_cast<std::uint16_t>((record.KnownChannels >> 1) & AllFields);
    for (std::size_t k = 0; k < FieldCount; ++k)
        frame.Fields[k] = frame.Known(k) ? record.Field[k + 1] : 0;
    return frame;
}

FrameRecord ToRecord(const ArchivedFrame& frame)
{
    FrameRecord record;
    record.State = frame.State;
    record.Text = frame.Text;
    if (!record.HasValues())
        return record;
    record.KnownChannels = 1;  // channel 0 has no field: always known
    for (std::size_t k = 0; k < FieldCount; ++k) {
        if (!frame.Known(k))
            continue;
        record.KnownChannels = static_cast<std::uint16_t>(record.KnownChannels | (1u << (k + 1)));
        record.Field[k + 1] = frame.Fields[k];
        // Calibrated values are not archived, so they are worked out again from the raw field.
        record.Value[k + 1] = CalibratedValue(static_cast<int>(k + 1), frame.Fields[k]);
    }
    return record;
}

}  // namespace qire::archive
