// The audio waiting between a source and the decoder: a bounded ring that
// one source fills and one decoding thread empties. A recording waits while
// it is full (the decoder sets the pace); live audio cannot wait, so when
// the decoder falls that far behind the oldest audio is dropped, and the
// seconds dropped are counted for the status line: never silently.
#pragma once

#include <complex>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace qire::listen {

class SampleBuffer {
public:
    // `capacity` samples at the source's rate.
    explicit SampleBuffer(std::size_t capacity);

    // Live audio: never waits; when the block does not fit, the oldest
    // samples (or the block's own start) make room and are counted.
    void PushDropping(std::span<const std::complex<float>> samples);
    // A recording: waits while the buffer is full. False once the buffer
    // was cancelled (the rest is not wanted).
    bool PushWaiting(std::span<const std::complex<float>> samples);
    // The source has ended; `note` says why when it ended badly.
    void Close(const std::string& note = {});
    // The decoder stops: a waiting source and a waiting decoder are let go.
    void Cancel();

    // Appends up to `max` samples to `out`, waiting until there are some.
    // 0 at the end: closed (or cancelled) and empty.
    std::size_t Pop(std::vector<std::complex<float>>& out, std::size_t max);

    std::size_t Capacity() const { return ring_.size(); }
    std::size_t Held() const;
    std::uint64_t Dropped() const;
    std::string EndNote() const;
    bool Cancelled() const;

private:
    void Put(std::span<const std::complex<float>> samples);  // fits: size_ + n <= capacity

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::complex<float>> ring_;
    std::size_t head_ = 0;  // the oldest sample
    std::size_t size_ = 0;
    std::uint64_t dropped_ = 0;
    bool closed_ = false;
    bool cancelled_ = false;
    std::string note_;
};

}  // namespace qire::listen
