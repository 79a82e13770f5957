// The progress line that qire-decode keeps on standard error (a terminal)
// while it decodes a long recording: rewritten in place, at most once a
// second, and wiped at the end.
#pragma once

#include "qire/cli/byte_stream.h"

#include <chrono>
#include <string>

namespace qire::cli {

class RecordingProgress {
public:
    // `seconds`: the recording's length, 0 when unknown. Nothing is shown
    // unless `show`, nor for recordings shorter than a few seconds.
    RecordingProgress(ByteSink& sink, bool show, std::string name, double seconds);

    void Update(double secondsRead);
    void Done();

private:
    ByteSink& sink_;
    bool show_;
    std::string name_;
    double seconds_;
    std::chrono::steady_clock::time_point next_;
    std::size_t shownLength_ = 0;
};

}  // namespace qire::cli
