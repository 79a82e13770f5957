#include "qire/listen/decoding_session.h"

#include "qire/listen/decoding_worker.h"

#include <QThread>

#include <cmath>

namespace qire::listen {

DecodingSession::DecodingSession(std::unique_ptr<SampleSource> source, std::optional<double> pitchHz, QObject* parent,
                                 double liveBufferSeconds)
    : QObject(parent), source_(std::move(source)),
      buffer_(std::size_t(std::ceil((source_->Live() ? liveBufferSeconds : RecordingBufferSeconds) *
                                    std::max(1, source_->SampleRate()))))
{
    qRegisterMetaType<qire::listen::DecodeUpdate>();
    worker_ = new DecodingWorker(buffer_, source_->SampleRate(), source_->IQ(), pitchHz);
    thread_ = new QThread(this);
    worker_->moveToThread(thread_);
    connect(thread_, &QThread::started, worker_, &DecodingWorker::Run);
    connect(worker_, &DecodingWorker::Updated, this, &DecodingSession::Updated);
    connect(worker_, &DecodingWorker::Finished, this, [this] {
        thread_->quit();
        thread_->wait();
        running_ = false;
        emit Finished(cancelled_);
    });
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
}

DecodingSession::~DecodingSession()
{
    // Gone before its end (the window closes): nothing more is wanted.
    source_->Stop();
    buffer_.Cancel();
    thread_->quit();
    thread_->wait();
    // Never started, the worker was not deleted with its thread.
    delete worker_.data();
}

bool DecodingSession::Start()
{
    if (!source_->Start(buffer_))
        return false;
    running_ = true;
    thread_->start();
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
    if (worker_ != nullptr && running_)
        worker_->PinPitch(hz);
}

}  // namespace qire::listen
