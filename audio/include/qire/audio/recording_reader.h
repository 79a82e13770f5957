// Reads a recording block by block and hands out samples at the decoder's
// working rate: libsndfile decodes, channels are mixed (or taken as I/Q),
// Resampler (libsoxr) resamples. Only a few blocks are held at any time, so
// a recording of any length costs the same memory. Failures are returned as
// values.
#pragma once

#include "qire/audio/sample_guard.h"
#include "qire/audio/working_rate.h"

#include <complex>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qire::audio {

enum class ReadError {
    None,
    CannotOpen,        // missing, unreadable, a directory
    Empty,             // zero bytes, or a valid header with no samples
    NotAudio,          // no container libsndfile recognises
    BadHeader,         // recognised container with impossible parameters
    UnsupportedRate,   // sample rate outside 4 to 384 kHz
    NeedsTwoChannels,  // I/Q asked for, but the recording is not stereo
    Truncated,         // ends before the length its header announces
    DecodeFailed,      // the codec reported an error while reading
};

// A stable lower-case key for each error ("not-audio", "truncated", ...),
// for logs and tests; user-facing sentences are written by the caller.
const char* ReadErrorKey(ReadError error);

enum class ChannelUse {
    Mixed,  // all channels averaged into one real signal
    IQ,     // two channels as in-phase and quadrature: complex baseband
};

struct RecordingInfo {
    int SampleRate = 0;
    int Channels = 0;
    std::int64_t Frames = -1;  // as announced by the header, -1 when unknown
    int WorkingRate = 0;
    ChannelUse Use = ChannelUse::Mixed;
    // When the recording started, as its own metadata writes it: a WAV's
    // bext origination date and time ("2026-12-01T10:22:33"), else its date
    // tag (DATE or creation time of Ogg, Opus, FLAC, ID3; ICRD of WAV) as it
    // stands. Empty when the file has neither; the caller decides whether it
    // is a time.
    std::string StartText;
};

inline constexpr int MinSampleRate = 4000;
inline constexpr int MaxSampleRate = 384000;

class RecordingReader {
public:
    // Samples come out at workingRate (the decoder's, unless told otherwise).
    explicit RecordingReader(int workingRate = WorkingRate);
    ~RecordingReader();
    RecordingReader(const RecordingReader&) = delete;
    RecordingReader& operator=(const RecordingReader&) = delete;

    ReadError Open(const std::string& path, ChannelUse use = ChannelUse::Mixed);

    const RecordingInfo& Info() const { return info_; }

    // Fills `out` with the next working-rate samples (the imaginary part is 0
    // for mixed audio) and returns how many; fewer only at the end. After the
    // last sample it returns 0; Error() then says whether the end was clean.
    std::size_t Read(std::span<std::complex<float>> out);

    ReadError Error() const { return error_; }
    // What the samples read so far held: values set to silence and where,
    // peak, clipping (at the recording's own rate, all channels).
    const SampleReport& Report() const;
    // Input frames decoded so far, in seconds of the recording.
    double SecondsRead() const;

private:
    bool Refill();
    void Close();

    struct Handles;
    std::unique_ptr<Handles> handles_;
    std::unique_ptr<SampleGuard> guard_;
    RecordingInfo info_{};
    ReadError error_ = ReadError::None;
    std::int64_t framesRead_ = 0;
    bool headerLonger_ = false;        // the header announces more than the file holds
    bool inputDone_ = false;
    bool drained_ = false;
    std::vector<float> fileBlock_;     // interleaved, as read
    std::vector<float> resamplerIn_;   // 1 (mixed) or 2 (I/Q) channels
    std::vector<float> resamplerOut_;  // what the last block made, interleaved
    std::size_t outAt_ = 0;
    std::size_t outCount_ = 0;         // frames in resamplerOut_
};

}  // namespace qire::audio
