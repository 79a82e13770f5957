// A progress bar with a Cancel button for long work of the window (reading
// a big log, decoding a recording). It stays hidden for short work: it shows
// only when the work is still going after a short delay, so that a quick
// load does not flash a bar. The one who runs the work says how far it is
// and listens for CancelRequested.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>

QT_BEGIN_NAMESPACE
class QProgressBar;
class QPushButton;
class QShortcut;
QT_END_NAMESPACE

namespace qire {

class WorkProgress : public QWidget {
    Q_OBJECT

public:
    // How long work may run before the bar shows.
    static constexpr std::chrono::milliseconds DefaultShowDelay{400};

    explicit WorkProgress(QWidget* parent = nullptr);

    // Work called `what` starts: the bar shows after the delay unless End()
    // comes first. A Begin while busy starts the new work's count afresh.
    void Begin(const QString& what);
    // How far the work is, 0 to 1; a negative value means unknown (busy bar).
    void SetFraction(double done);
    // The work is over (done, failed or cancelled): the bar hides.
    void End();
    bool Busy() const { return busy_; }

    // Tests may shorten the delay (zero shows the bar at the next turn of the event loop).
    void SetShowDelay(std::chrono::milliseconds delay) { showTimer_.setInterval(delay); }

signals:
    // The user asked to stop the work (Cancel, or Escape anywhere in the window).
    void CancelRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QProgressBar* bar_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QShortcut* escape_ = nullptr;  // Escape from anywhere in the window, while busy
    QTimer showTimer_;
    bool busy_ = false;
};

}  // namespace qire
