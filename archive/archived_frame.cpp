#include "qire/archive/archived_frame.h"

#include "qire/decoder/beacon_line.h"

namespace qire::archive {

ArchivedFrame FromRecord(const FrameRecord& record)
{
    ArchivedFrame frame;
    frame.State = record.State;
    frame.Text = record.Text;
    for (std::size_t k = 0; k < FieldCount; ++k)
        frame.Fields[k] = record.Field[k + 1];
    return frame;
}

FrameRecord ToRecord(const ArchivedFrame& frame)
{
    FrameRecord record;
    record.State = frame.State;
    record.Text = frame.Text;
    if (record.Decoded()) {
        for (std::size_t k = 0; k < FieldCount; ++k) {
            record.Field[k + 1] = frame.Fields[k];
            record.Value[k + 1] = CalibratedValue(static_cast<int>(k + 1), frame.Fields[k]);
        }
    }
    return record;
}

}  // namespace qire::archive
