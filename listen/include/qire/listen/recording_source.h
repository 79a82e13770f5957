// A recording as a sample source: read on a thread of its own, at the
// decoder's working rate, as fast as decoding goes (the buffer holds the
// reader back), or in real time (a recorded pass played as if it came from
// the sound card, at the recording's own rate: what the benchmark feeds).
#pragma once

#include "qire/audio/recording_reader.h"
#include "qire/listen/sample_source.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace qire::listen {

class RecordingSource : public SampleSource {
    Q_OBJECT

public:
    enum class Pace { AsFastAsDecoding, RealTime };

    explicit RecordingSource(Pace pace = Pace::AsFastAsDecoding, int workingRate = audio::WorkingRate, QObject* parent = nullptr);
    ~RecordingSource() override;

    // Opens the recording (native bytes of its name); the error says why
    // it cannot be read.
    audio::ReadError Open(const std::string& path, audio::ChannelUse use = audio::ChannelUse::Mixed);

    QString Name() const override { return name_; }
    std::optional<UtcMs> StartUtc() const override { return start_; }
    // The start the user gave for a recording whose metadata and name do
    // not say (asked after Open, before Start).
    void SetStartUtc(std::optional<UtcMs> start) { start_ = start; }
    int SampleRate() const override { return rate_; }
    bool Live() const override { return pace_ == Pace::RealTime; }
    double TotalSeconds() const override;
    bool IQ() const override { return use_ == audio::ChannelUse::IQ; }
    bool Start(SampleBuffer& buffer) override;
    void Stop() override;
    // Why the reading ended early (a truncated or damaged recording);
    // None for a clean end. Read once the buffer is closed.
    audio::ReadError EndError() const { return endError_; }
    // What the recording's samples held (values set to silence and where,
    // peak, clipping). Read once the buffer is closed.
    const audio::SampleReport& EndReport() const { return endReport_; }

private:
    std::optional<UtcMs> start_;
    void Run(SampleBuffer& buffer);

    Pace pace_;
    int workingRate_;
    int rate_ = 0;
    audio::ChannelUse use_ = audio::ChannelUse::Mixed;
    QString name_;
    std::unique_ptr<audio::RecordingReader> reader_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    SampleBuffer* buffer_ = nullptr;
    std::atomic<audio::ReadError> endError_{audio::ReadError::None};
    audio::SampleReport endReport_;
};

}  // namespace qire::listen
