#include "qire/listen/decoding_worker.h"

#include "qire/audio/sample_guard.h"
#include "qire/audio/stream_resampler.h"
#include "qire/listen/band_power.h"
#include "qire/morse/cw_decoder.h"
#include "qire/morse/sign_frames.h"

#include <chrono>
#include <cmath>
#include <memory>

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
    auto makeDecoder = [this](std::optional<double> pitch) {
        morse::DecoderSettings settings;
        settings.WorkingRate = WorkingRate;
        settings.IQ = iq_;
        settings.PitchHz = pitch;
        return std::make_unique<morse::CwDecoder>(settings);
    };
    std::optional<double> pitch;
    {
        const std::lock_guard lock(pinMutex_);
        pitch = pitch_;
        pitchChanged_ = false;
    }
    std::unique_ptr<morse::CwDecoder> decoder = makeDecoder(pitch);
    // I/Q comes from recordings, which are read at the working rate already.
    audio::StreamResampler resampler(iq_ ? WorkingRate : sourceRate_, WorkingRate);
    BandPower spectrum(WorkingRate);
    // Before the resampler: a sample that is not a number would spoil its
    // filter and the decoder for the rest of the session.
    audio::SampleGuard guard(sourceRate_, iq_ ? 2 : 1);
    std::uint64_t replaced = 0;

    std::vector<std::complex<float>> in;
    std::vector<std::complex<float>> work;
    std::vector<morse::DecodedSign> signs;
    DecodeUpdate update;
    std::uint64_t taken = 0;    // working-rate samples decoded
    Clock::time_point lastSent = Clock::now();

    // The frames as the signs make them, with where they were heard, for
    // whoever keeps them (the archive); the text goes on as it comes.
    morse::SignFrames frames([&update](const Frame& frame, const HeardAt& heard) {
        update.Frames.push_back(HeardFrame{frame.Record, heard});
    });
    auto collect = [&] {
        for (const morse::DecodedSign& sign : signs) {
            update.Text += QString::fromStdString(sign.Text);
            frames.Feed(sign);
        }
        signs.clear();
    };
    auto send = [&] {
        const morse::DecoderStatus& status = decoder->Status();
        update.Seconds = double(taken) / WorkingRate;
        update.PitchHz = status.PitchHz;
        update.PitchPinned = pitch.has_value();
        update.Wpm = status.Wpm;
        update.SnrDb = status.SnrDb;
        update.BufferedSeconds = double(buffer_.Held()) / sourceRate_;
        update.DroppedSeconds = double(buffer_.Dropped()) / sourceRate_;
        emit Updated(update);
        update.Text.clear();
        update.Frames.clear();
        update.Columns.clear();
        lastSent = Clock::now();
    };

    const std::size_t most = std::size_t(std::max(256, sourceRate_ / 4));
    while (buffer_.Pop(in, most) > 0) {
        guard.Clean(in);
        const audio::SampleReport& held = guard.Report();
        if (held.NotNumbers.Count + held.OutOfRange.Count != replaced) {
            replaced = held.NotNumbers.Count + held.OutOfRange.Count;
            update.ReplacedSamples = QString::fromStdString(audio::ReplacedSamplesText(held));
        }
        double power = 0.0;
        for (const std::complex<float>& s : in)
            power += double(std::norm(s));
        update.LevelDb = 10.0 * std::log10(std::max(power / double(in.size()), 1e-12));

        {
            const std::lock_guard lock(pinMutex_);
            if (pitchChanged_) {
                pitchChanged_ = false;
                // A click is a few hertz off the tone it meant.
                pitch = pitch_ ? std::optional<double>(spectrum.PeakNear(*pitch_, 40.0)) : std::nullopt;
                decoder->Finish(signs);
                collect();
                decoder = makeDecoder(pitch);
            }
        }
        resampler.Process(in, work);
        in.clear();
        decoder->Process(work, signs);
        collect();
        spectrum.Process(work, decoder->Status().PitchHz, update.Columns);
        taken += work.size();
        work.clear();
        // Sent with new text, now and then, and whenever the decoder has
        // caught up with the audio (the window then shows all there is).
        if (!update.Text.isEmpty() || !update.Frames.empty() || Clock::now() - lastSent >= UpdateEvery ||
            buffer_.Held() == 0)
            send();
    }
    // Whatever was heard is decoded, also after a cancel: it keeps what was decoded so far.
    decoder->Finish(signs);
    collect();
    frames.Finish();
    send();
    emit Finished();
}

}  // namespace qire::listen
