#include "qire/listen/decoding_session.h"

#include "qire/listen/decoding_worker.h"

#include <cmath>

namespace qire::listen {

DecodingSession::DecodingSession(std::unique_ptr<SampleSource> source, std::optional<double> pitchHz, QObject* parent,
                                 double liveBufferSeconds)
    : QObject(parent), source_(std::move(source)),
      buffer_(std::size_t(std::ceil((source_->Live() ? liveBufferSeconds : RecordingBufferSeconds) *
                                    std::max(1, source_->SampleRate()))))
{
    worker_ = std::make_unique<DecodingWorker>(buffer_, source_->SampleRate(), source_->IQ(), pitchHz);
    // Ready is emitted on the worker's thread; the updates are taken here.
    connect(worker_.get(), &DecodingWorker::Ready, this, &DecodingSession::TakeUpdates, Qt::QueuedConnection);
}

DecodingSession::~DecodingSession()
{
    // Gone before its end (the window closes): nothing more is wanted.
    source_->Stop();
    buffer_.Cancel();
    if (thread_.joinable())
        thread_.join();
}

bool DecodingSession::Start()
{
    if (!source_->Start(buffer_))
        return false;
    running_ = true;
    thread_ = std::thread([worker = worker_.get()] { worker->Run(); });
    return true;
}

void DecodingSession::Cancel()
{
    if (!running_ || cancelled_)
        return;
    cancelled_ = true;
    source_->Stop();
    // A recording's reader may be waiting for room: let it go. The decoder
    // still finishes what it took.
    buffer_.Cancel();
}

void DecodingSession::StopSource()
{
    source_->Stop();
}

void DecodingSession::PinPitch(std::optional<double> hz)
{
    if (running_)
        worker_->PinPitch(hz);
}

void DecodingSession::TakeUpdates()
{
    while (std::optional<DecodeUpdate> update = worker_->Take())
        emit Updated(*update);
    // A Ready may come after its update was taken: Finished goes once.
    if (running_ && worker_->Done()) {
        thread_.join();
        running_ = false;
        emit Finished(cancelled_);
    }
}

}  // namespace qire::listen
