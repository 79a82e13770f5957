// Decoded signs to frames: the signs' text goes, as it comes, into the
// pasted-text frame builder ("HI HI" separates frames, as the beacon sends
// them), and each frame comes out with where and how it was heard, and how
// sure the decoder is of it, taken from the signs its text was made of. Memory is bounded by the text of the
// frame being received.
#pragma once

#include "qire/telemetry/frame_builder.h"
#include "qire/telemetry/heard_at.h"
#include "qire/morse/decoded_sign.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace qire::morse {

class SignFrames {
public:
    using OnFrame = std::function<void(const Frame&, const HeardAt&)>;

    explicit SignFrames(OnFrame onFrame);

    void Feed(const DecodedSign& sign);
    // The recording has ended: its last piece is decoded too.
    void Finish();

private:
    struct HeldSign {
        std::uint64_t Begin;  // offset of the sign's text among all the text fed
        std::uint64_t End;
        DecodedSign Sign;
    };

    void Emit(const Frame& frame);
    HeardAt HeardFor(const TextSpan& span) const;

    OnFrame onFrame_;
    FrameBuilder builder_{TextKind::Pasted};
    std::deque<HeldSign> held_;  // the signs since the last line end
    std::uint64_t fed_ = 0;
};

}  // namespace qire::morse
