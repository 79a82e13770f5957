/*
 * Works through the archive's queue with one POST at a time, driven by the event loop. Schedule
 * starts next_, which runs SendNext; that posts a due frame and starts timeout_, or waits for the
 * poll interval when none is due. Answered or TimedOut, whichever comes first, takes reply_,
 * records the outcome in the archive and schedules again. While reply_ is set, neither Schedule
 * nor SendNext does anything.
 */
#include "qire/sharing/sids_sender.h"

#include "qire/sharing/sids_form.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace qire::sharing {
namespace {

UtcMs Now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

}  // namespace

SidsSender::SidsSender(archive::Archive& archive, ShareSettings settings, QByteArray version, SenderTiming timing,
                       QObject* parent)
    : QObject(parent), archive_(archive), settings_(std::move(settings)), version_(std::move(version)),
      timing_(timing), network_(new QNetworkAccessManager(this))
{
    next_.setSingleShot(true);
    timeout_.setSingleShot(true);
    connect(&next_, &QTimer::timeout, this, &SidsSender::SendNext);
    connect(&timeout_, &QTimer::timeout, this, &SidsSender::TimedOut);
}

SidsSender::~SidsSender()
{
    Stop();
}

bool SidsSender::Offer(std::int64_t frameId, const archive::ArchivedFrame& frame)
{
    if (!settings_.Enabled || !settings_.Complete() || !Shareable(frame, settings_.Partial))
        return false;
    if (!archive_.Queue(frameId) || !archive_.Commit())
        return false;
    emit countsChanged();
    // Cuts a poll wait short. With a request under way nothing is needed, as its end schedules the
    // next look.
    if (running_ && !reply_)
        Schedule(std::chrono::milliseconds(0));
    return true;
}

void SidsSender::Start()
{
    if (running_ || !settings_.Enabled || !settings_.Complete())
        return;
    running_ = true;
    Schedule(std::chrono::milliseconds(0));
}

void SidsSender::Stop()
{
    running_ = false;
    next_.stop();
    timeout_.stop();
    if (reply_) {
        // Not answered: the frame stays queued, as it was.
        QNetworkReply* reply = reply_;
        reply_ = nullptr;
        // abort makes the reply emit finished, so it is cut off first and the interruption is not
        // taken for an answer.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

std::chrono::milliseconds SidsSender::RetryDelay(int attempts) const
{
    // With the default timing 0 attempts wait 30 s, 3 wait 240 s, and 7 would wait 3840 s but are
    // held to 3600 s. The loop stops at the limit, so a large count cannot overflow the wait.
    auto wait = timing_.FirstRetry;
    for (int k = 0; k < attempts && wait < timing_.LongestRetry; ++k)
        wait *= 2;
    return std::min(wait, timing_.LongestRetry);
}

void SidsSender::Schedule(std::chrono::milliseconds wait)
{
    // Starting next_ again replaces the wait under way, so at most one look is pending.
    if (running_ && !reply_)
        next_.start(wait);
}

void SidsSender::SendNext()
{
    if (!running_ || reply_)
        return;
    archive_.Commit();  // frames added since are visible to the queue's reading
    const auto due = archive_.DueShares(Now(), 1);
    if (due.empty()) {
        Schedule(timing_.Poll);
        return;
    }
    const archive::ShareItem& item = due.front();
    QNetworkRequest request(settings_.Server);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray("qire/" + version_));
    // Kept in members because `due` is gone by the time the answer or the timeout comes.
    replyFrame_ = item.FrameId;
    replyAttempts_ = item.Attempts;
    reply_ = network_->post(request, SidsBody(settings_, item.Frame, version_));
    connect(reply_, &QNetworkReply::finished, this, &SidsSender::Answered);
    timeout_.start(timing_.Timeout);
}

void SidsSender::TimedOut()
{
    if (!reply_)
        return;
    lastProblem_ = tr("timed out");
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    archive_.Postpone(replyFrame_, Now() + RetryDelay(replyAttempts_).count(), lastProblem_.toStdString());
    emit countsChanged();
    // The delay belongs to the postponed frame alone; the queue is looked at again at once for
    // others that are due.
    Schedule(std::chrono::milliseconds(0));
}

void SidsSender::Answered()
{
    timeout_.stop();
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    if (!reply)
        return;
    // Deleted later because this runs from the reply's own signal and its body may still be read
    // below.
    reply->deleteLater();
    // Without an HTTP answer, as when a connection is refused, the attribute is empty and toInt
    // gives 0, so the frame is postponed with the network's error text.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 200 && status < 300) {
        archive_.MarkSent(replyFrame_);
    } else if (status >= 400 && status < 500) {
        // The server refuses this frame for good: trying again would not help.
        lastProblem_ = tr("HTTP %1: %2").arg(status).arg(QString::fromUtf8(reply->readAll().left(200)));
        archive_.MarkFailed(replyFrame_, lastProblem_.toStdString());
    } else {
        lastProblem_ = status > 0 ? tr("HTTP %1").arg(status) : reply->errorString();
        archive_.Postpone(replyFrame_, Now() + RetryDelay(replyAttempts_).count(), lastProblem_.toStdString());
    }
    emit countsChanged();
    Schedule(std::chrono::milliseconds(0));
}

}  // namespace qire::sharing
