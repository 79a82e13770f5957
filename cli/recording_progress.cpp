/*
 * Shows how far a recording has been decoded by writing over one terminal line after a carriage
 * return; the length of the last line shown tells Done how much to blank out.
 */
#include "qire/cli/recording_progress.h"

#include <cstdio>
#include <utility>

namespace qire::cli {
namespace {

// Recordings shorter than this decode in a blink: no line for them.
constexpr double kShortRecording = 5.0;

}  // namespace

// An unknown length, 0, is below the limit and turns the line off, which also keeps Update from
// dividing by zero. The first line comes no sooner than a second after construction.
RecordingProgress::RecordingProgress(ByteSink& sink, bool show, std::string name, double seconds)
    : sink_(sink), show_(show && seconds >= kShortRecording), name_(std::move(name)), seconds_(seconds),
      next_(std::chrono::steady_clock::now() + std::chrono::seconds(1))
{
}

void RecordingProgress::Update(double secondsRead)
{
    if (!show_)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now < next_)
        return;
    next_ = now + std::chrono::seconds(1);
    char line[128];
    const int length = std::snprintf(line, sizeof line, " %3d %% (%.0f of %.0f s)",
                                     static_cast<int>(100 * secondsRead / seconds_), secondsRead, seconds_);
    const std::string text = "\rqire-decode: " + name_ + ":" + std::string(line, static_cast<std::size_t>(length));
    // The leading carriage return takes up no column, so it is not counted.
    shownLength_ = text.size() - 1;
    (void)sink_.Write(text);
}

void RecordingProgress::Done()
{
    if (shownLength_ > 0) {
        // Blanks over the line, between carriage returns.
        std::string blank(shownLength_ + 2, ' ');
        blank.front() = '\r';
        blank.back() = '\r';
        (void)sink_.Write(blank);
    }
    // Makes a second Done write nothing.
    shownLength_ = 0;
}

}  // namespace qire::cli
