#include "qire/morse/click_blanker.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace qire::morse {

namespace {
// A sample is an impulse when it is this much louder than the third
// loudest other sample within Reach of it (its direct neighbours left out:
// a click may take two or three samples). Noise alone would need a sample
// about eight times its RMS where the third loudest of 38 is 1.9 times it.
constexpr float ImpulseRatio = 4.0f;
constexpr std::size_t Own = 1;  // neighbours on each side counted as part of the click
constexpr std::size_t CloseClicks = 2;  // other clicks that may lie within Reach
}  // namespace

void ClickBlanker::Process(std::span<const std::complex<float>> in, std::vector<std::complex<float>>& out)
{
    if (!started_) {
        // Silence before the recording: its first sample has a past.
        held_.assign(Reach, {});
        started_ = true;
    }
    for (const std::complex<float>& s : in) {
        held_.push_back(s);
        if (held_.size() == 2 * Reach + 1)
            Emit(out, false);
    }
}

void ClickBlanker::Flush(std::vector<std::complex<float>>& out)
{
    if (!started_)
        return;
    for (std::size_t left = held_.size() - Reach; left > 0; --left)
        Emit(out, true);
    held_.clear();
    started_ = false;
}

// Gives out the sample at index Reach of held_ and drops the oldest.
void ClickBlanker::Emit(std::vector<std::complex<float>>& out, bool ending)
{
    const float level = std::abs(held_[Reach]);
    around_.clear();
    for (std::size_t k = 0; k < held_.size(); ++k)
        if (k + Own < Reach || k > Reach + Own)
            around_.push_back(std::abs(held_[k]));
    // The third loudest: clicks that come close together do not hide each other.
    std::nth_element(around_.begin(), around_.begin() + CloseClicks, around_.end(), std::greater<>());
    const float around = around_[CloseClicks];
    // At the end the samples after it are missing: nothing is judged there.
    const bool click = !ending && level > ImpulseRatio * around && around > 0.0f;
    out.push_back(click ? std::complex<float>{} : held_[Reach]);
    blanked_ += click ? 1 : 0;
    held_.erase(held_.begin());
    if (ending)
        held_.push_back({});
}

}  // namespace qire::morse
