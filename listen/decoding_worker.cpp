#include "qire/listen/decoding_worker.h"

#include "qire/listen/band_power.h"
#include "qire/reception/receiver.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace qire::listen {
namespace {

// How often, at most, the window hears from us when nothing was decoded.
constexpr auto UpdateEvery = std::chrono::milliseconds(50);

}  // namespace

DecodingWorker::DecodingWorker(SampleBuffer& buffer, int sourceRate, bool iq, std::optional<double> pitchHz)
    : buffer_(buffer), sourceRate_(sourceRate), iq_(iq), pitch_(pitchHz)
{
}

void DecodingWorker::PinPitch(std::optional<double> hz)
{
    const std::lock_guard lock(pinMutex_);
    pitch_ = hz;
    pitchChanged_ = true;
}

void DecodingWorker::Run()
{
    using Clock = std::chrono::steady_clock;
    reception::ReceiverSettings settings;
    settings.InputRate = sourceRate_;
    settings.IQ = iq_;
    {
        const std::lock_guard lock(pinMutex_);
        settings.PitchHz = pitch_;
        pitchChanged_ = false;
    }
    BandPower spectrum(audio::WorkingRate);
    DecodeUpdate update;
    Clock::time_point lastSent = Clock::now();
    std::uint64_t replaced = 0;
    QString replacedText;

    // The text goes on to the paste box as it comes; the frames, with
    // where they were heard, to the window's owner and the archive.
    reception::Receiver receiver(
        settings,
        [&update](const Frame& frame, const HeardAt& heard) {
            update.Frames.push_back(HeardFrame{frame.Number, frame.Record, heard});
        },
        [&update](std::string_view text) {
            update.Text += QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        });

    auto send = [&](bool last) {
        const morse::DecoderStatus& status = receiver.Status();
        update.Seconds = receiver.Seconds();
        update.PitchHz = status.PitchHz;
        update.PitchPinned = receiver.PinnedPitch().has_value();
        update.Wpm = status.Wpm;
        update.SnrDb = status.SnrDb;
        update.LevelDb = receiver.LevelDb();
        update.BufferedSeconds = double(buffer_.Held()) / sourceRate_;
        update.DroppedSeconds = double(buffer_.Dropped()) / sourceRate_;
        update.ReplacedSamples = replacedText;
        Send(std::exchange(update, DecodeUpdate{}), last);
        lastSent = Clock::now();
    };

    std::vector<std::complex<float>> in;
    const std::size_t most = std::size_t(std::max(256, sourceRate_ / 4));
    while (buffer_.Pop(in, most) > 0) {
        {
            const std::lock_guard lock(pinMutex_);
            if (pitchChanged_) {
                pitchChanged_ = false;
                // A click is a few hertz off the tone it meant.
                receiver.Restart(pitch_ ? std::optional<double>(spectrum.PeakNear(*pitch_, 40.0)) : std::nullopt);
            }
        }
        receiver.Process(in);
        in.clear();
        const audio::SampleReport& held = receiver.Report();
        if (held.NotNumbers.Count + held.OutOfRange.Count != replaced) {
            replaced = held.NotNumbers.Count + held.OutOfRange.Count;
            replacedText = QString::fromStdString(audio::ReplacedSamplesText(held));
        }
        spectrum.Process(receiver.WorkingBlock(), receiver.Status().PitchHz, update.Columns);
        // Sent with new text, now and then, and whenever the decoder has
        // caught up with the audio (the window then shows all there is).
        if (!update.Text.isEmpty() || !update.Frames.empty() || Clock::now() - lastSent >= UpdateEvery ||
            buffer_.Held() == 0)
            send(false);
    }
    // Whatever was heard is decoded, also after a cancel: it keeps what was decoded so far.
    receiver.Finish();
    send(true);
}

void DecodingWorker::Send(DecodeUpdate&& update, bool last)
{
    bool wasEmpty = false;
    {
        const std::lock_guard lock(queueMutex_);
        wasEmpty = queue_.empty();
        queue_.push_back(std::move(update));
        sentLast_ = last;
    }
    // A queue that was not empty has a Ready on its way whose taker has
    // not yet found it empty: it takes this one too.
    if (wasEmpty)
        emit Ready();
}

std::optional<DecodeUpdate> DecodingWorker::Take()
{
    const std::lock_guard lock(queueMutex_);
    if (queue_.empty())
        return std::nullopt;
    DecodeUpdate update = std::move(queue_.front());
    queue_.pop_front();
    return update;
}

bool DecodingWorker::Done()
{
    const std::lock_guard lock(queueMutex_);
    return sentLast_ && queue_.empty();
}

}  // namespace qire::listen
