// Sends the archive's sharing queue to a SiDS server, one frame at a time.
// A frame is marked sent only after a 2xx answer; a 4xx answer marks it
// failed (the server will never take it); 5xx answers, timeouts and refused
// connections are tried again later, each time after a longer wait. The
// queue lives in the archive, so frames queued while offline or before a
// restart are sent when the server can be reached, and a frame marked sent
// is never sent again. HTTPS is checked as Qt Network checks it.
#pragma once

#include "qire/archive/archive.h"
#include "qire/sharing/share_settings.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;

namespace qire::sharing {

struct SenderTiming {
    std::chrono::milliseconds Timeout{30000};       // an answer later than this is none
    std::chrono::milliseconds FirstRetry{30000};    // the wait after the first failure, doubled each time
    std::chrono::milliseconds LongestRetry{3600000};
    std::chrono::milliseconds Poll{5000};           // how often the queue is looked at when idle
};

class SidsSender : public QObject {
    Q_OBJECT
public:
    // `archive` must outlive the sender. Nothing is sent until Start.
    SidsSender(archive::Archive& archive, ShareSettings settings, QByteArray version, SenderTiming timing = {},
               QObject* parent = nullptr);
    ~SidsSender() override;

    // Queues a frame the archive keeps, when sharing is on and the frame is
    // one to share; true when queued.
    bool Offer(std::int64_t frameId, const archive::ArchivedFrame& frame);

    void Start();
    void Stop();
    bool Running() const { return running_; }
    bool Busy() const { return reply_ != nullptr; }

    archive::ShareCounts Counts() const { return archive_.CountShares(); }
    // The last answer that failed a frame or put it off ("HTTP 500", "timed out").
    QString LastProblem() const { return lastProblem_; }

    // The wait before the next try of a frame tried `attempts` times.
    std::chrono::milliseconds RetryDelay(int attempts) const;

signals:
    // The queue's counts changed (a frame queued, sent, failed or put off).
    void countsChanged();

private:
    void SendNext();
    void Answered();
    void TimedOut();
    void Schedule(std::chrono::milliseconds wait);

    archive::Archive& archive_;
    ShareSettings settings_;
    QByteArray version_;
    SenderTiming timing_;
    QNetworkAccessManager* network_;
    QNetworkReply* reply_ = nullptr;
    std::int64_t replyFrame_ = 0;
    int replyAttempts_ = 0;
    QTimer next_;
    QTimer timeout_;
    bool running_ = false;
    QString lastProblem_;
};

}  // namespace qire::sharing
