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
        for (std::size_t k = 0; k < Reach; ++k)
            Push({});
        started_ = true;
    }
    for (const std::complex<float>& s : in) {
        Push(s);
        if (count_ == Window)
            Emit(out);
    }
}

void ClickBlanker::Flush(std::vector<std::complex<float>>& out)
{
    if (!started_)
        return;
    // At the end the samples after the last ones are missing: nothing is
    // judged there, they go out as they came.
    for (std::size_t k = Reach; k < count_; ++k)
        out.push_back(held_[(first_ + k) % Window]);
    count_ = first_ = 0;
    started_ = false;
}

void ClickBlanker::Push(std::complex<float> s)
{
    const std::size_t at = (first_ + count_) % Window;
    held_[at] = s;
    power_[at] = std::norm(s);
    ++count_;
}

// Gives out the sample in the middle of the full window and drops the oldest.
void ClickBlanker::Emit(std::vector<std::complex<float>>& out)
{
    const std::size_t middle = (first_ + Reach) % Window;
    const float level = power_[middle];
    // A click when fewer than CloseClicks + 1 neighbours (clicks close
    // together do not hide each other) reach 1/ImpulseRatio of its
    // magnitude, and enough of them hold any signal at all (in digital
    // silence nothing is judged).
    bool click = level > 0.0f;
    if (click) {
        const float bar = level / (ImpulseRatio * ImpulseRatio);
        std::size_t loud = 0;
        std::size_t heard = 0;
        for (std::size_t k = 0; k < Window && click; ++k) {
            if (k + Own >= Reach && k <= Reach + Own)
                continue;
            const float p = power_[(first_ + k) % Window];
            heard += p > 0.0f ? 1 : 0;
            if (p >= bar && ++loud > CloseClicks)
                click = false;
        }
        click = click && heard > CloseClicks;
    }
    out.push_back(click ? std::complex<float>{} : held_[middle]);
    blanked_ += click ? 1 : 0;
    first_ = (first_ + 1) % Window;
    --count_;
}

}  // namespace qire::morse
