/*
 * Keeps the samples in a fixed ring described by head_ and size_, with one mutex over the changing
 * state and one condition variable for both sides. Pushes write after the newest sample and Pop
 * reads from the oldest, and each wakes the other side after unlocking. Close lets Pop drain what
 * is left, while Cancel ends both waits at once.
 */
#include "qire/listen/sample_buffer.h"

#include <algorithm>

namespace qire::listen {

// At least one slot, since the positions are taken modulo the ring's size.
SampleBuffer::SampleBuffer(std::size_t capacity) : ring_(std::max<std::size_t>(capacity, 1)) {}

void SampleBuffer::Put(std::span<const std::complex<float>> samples)
{
    std::size_t at = (head_ + size_) % ring_.size();
    for (std::size_t done = 0; done < samples.size();) {
        // A run stops at the ring's end: with 8 slots, head_ 6 and size_ 1, three samples go to
        // slot 7, then 0 and 1.
        const std::size_t n = std::min(samples.size() - done, ring_.size() - at);
        std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(done), n, ring_.begin() + static_cast<std::ptrdiff_t>(at));
        done += n;
        at = (at + n) % ring_.size();
    }
    size_ += samples.size();
}

void SampleBuffer::PushDropping(std::span<const std::complex<float>> samples)
{
    {
        const std::lock_guard lock(mutex_);
        if (closed_ || cancelled_)
            return;
        if (samples.size() > ring_.size()) {
            dropped_ += samples.size() - ring_.size();
            samples = samples.last(ring_.size());
        }
        // With 8 slots, 6 held and a block of 5, room is 2, so the 3 oldest go and Put fills the
        // ring to 8.
        if (const std::size_t room = ring_.size() - size_; samples.size() > room) {
            const std::size_t drop = samples.size() - room;
            head_ = (head_ + drop) % ring_.size();
            size_ -= drop;
            dropped_ += drop;
        }
        Put(samples);
    }
    changed_.notify_all();
}

bool SampleBuffer::PushWaiting(std::span<const std::complex<float>> samples)
{
    while (!samples.empty()) {
        // Locked anew for each piece, so Pop can make room in between and a block larger than the
        // ring still gets through.
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return cancelled_ || size_ < ring_.size(); });
        if (cancelled_)
            return false;
        const std::size_t n = std::min(samples.size(), ring_.size() - size_);
        Put(samples.first(n));
        samples = samples.subspan(n);
        lock.unlock();
        changed_.notify_all();
    }
    return true;
}

void SampleBuffer::Close(const std::string& note)
{
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        note_ = note;
    }
    changed_.notify_all();
}

void SampleBuffer::Cancel()
{
    {
        const std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    changed_.notify_all();
}

std::size_t SampleBuffer::Pop(std::vector<std::complex<float>>& out, std::size_t max)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return cancelled_ || closed_ || size_ > 0; });
    // After a cancel, samples still held are not handed out.
    if (cancelled_)
        return 0;
    const std::size_t n = std::min(max, size_);
    for (std::size_t done = 0; done < n;) {
        const std::size_t run = std::min(n - done, ring_.size() - head_);
        out.insert(out.end(), ring_.begin() + static_cast<std::ptrdiff_t>(head_),
                   ring_.begin() + static_cast<std::ptrdiff_t>(head_ + run));
        head_ = (head_ + run) % ring_.size();
        done += run;
    }
    size_ -= n;
    lock.unlock();
    changed_.notify_all();
    return n;
}

std::size_t SampleBuffer::Held() const
{
    const std::lock_guard lock(mutex_);
    return size_;
}

std::uint64_t SampleBuffer::Dropped() const
{
    const std::lock_guard lock(mutex_);
    return dropped_;
}

std::string SampleBuffer::EndNote() const
{
    const std::lock_guard lock(mutex_);
    return note_;
}

bool SampleBuffer::Cancelled() const
{
    const std::lock_guard lock(mutex_);
    return cancelled_;
}

}  // namespace qire::listen
