#include "qire/listen/recording_source.h"

#include <QFile>

#include <chrono>
#include <complex>
#include <vector>

namespace qire::listen {

RecordingSource::RecordingSource(Pace pace, int workingRate, QObject* parent)
    : SampleSource(parent), pace_(pace), workingRate_(workingRate)
{
}

RecordingSource::~RecordingSource()
{
    Stop();
}

audio::ReadError RecordingSource::Open(const std::string& path, audio::ChannelUse use)
{
    name_ = QFile::decodeName(QByteArray::fromStdString(path));
    use_ = use;
    // In real time the recording comes at its own rate, as a sound card's
    // audio would; else at the decoder's working rate.
    int rate = workingRate_;
    if (pace_ == Pace::RealTime) {
        audio::RecordingReader probe;
        if (const audio::ReadError opened = probe.Open(path, use); opened != audio::ReadError::None)
            return opened;
        rate = probe.Info().SampleRate;
    }
    reader_ = std::make_unique<audio::RecordingReader>(rate);
    const audio::ReadError opened = reader_->Open(path, use);
    if (opened != audio::ReadError::None) {
        reader_.reset();
    } else {
        rate_ = rate;
        start_ = RecordingStartUtc(reader_->Info().StartText, path);
    }
    return opened;
}

double RecordingSource::TotalSeconds() const
{
    if (!reader_ || reader_->Info().Frames <= 0)
        return 0.0;
    return double(reader_->Info().Frames) / reader_->Info().SampleRate;
}

bool RecordingSource::Start(SampleBuffer& buffer)
{
    if (!reader_) {
        error_ = tr("no recording open");
        return false;
    }
    buffer_ = &buffer;
    stop_ = false;
    thread_ = std::thread([this, &buffer] { Run(buffer); });
    return true;
}

void RecordingSource::Stop()
{
    stop_ = true;
    if (buffer_ != nullptr && thread_.joinable()) {
        // A reader waiting for room is let go only by a cancel; a stop
        // of a live source keeps what is in the buffer for the decoder.
        if (!Live())
            buffer_->Cancel();
        thread_.join();
    }
}

void RecordingSource::Run(SampleBuffer& buffer)
{
    using Clock = std::chrono::steady_clock;
    // Live blocks of 20 ms, as a sound card hands them out.
    const std::size_t blockSize = Live() ? std::size_t(rate_ / 50) : 4096;
    std::vector<std::complex<float>> block(blockSize);
    const Clock::time_point start = Clock::now();
    std::uint64_t sent = 0;
    while (!stop_) {
        const std::size_t n = reader_->Read(block);
        if (n == 0)
            break;
        const auto samples = std::span<const std::complex<float>>(block.data(), n);
        if (Live()) {
            sent += n;
            std::this_thread::sleep_until(start + std::chrono::microseconds(sent * 1000000 / std::uint64_t(rate_)));
            buffer.PushDropping(samples);
        } else if (!buffer.PushWaiting(samples)) {
            return;
        }
    }
    const audio::ReadError error = reader_->Error();
    endError_ = error;
    endReport_ = reader_->Report();
    buffer.Close(error == audio::ReadError::None ? std::string() : audio::ReadErrorKey(error));
}

}  // namespace qire::listen
