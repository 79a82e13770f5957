// File > Open, a log given on the command line, a log dropped on the window:
// every log file goes down the same road into the state owner's load, and a
// load that fails says why (status line and message box) and leaves the
// window showing the last good one. The log is read on a thread of its own,
// so that the window keeps answering; a read that takes more than a moment
// shows the progress bar, whose Cancel keeps the last good load. A
// recording chosen the same ways is handed on to the audio decoder.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace qire {

class TelemetryOwner;
class WorkProgress;

// The filters of the open dialog; the first is selected.
inline constexpr const char* LogFilterText =
    "Log Files (*.log *.txt);;Recordings (*.wav *.flac *.ogg *.opus *.mp3);;All Files (*)";

class LogOpening : public QObject {
    Q_OBJECT

public:
    // Asks the user for a log file; an empty name means cancelled.
    using LogFileChooser = std::function<QString(QWidget* parent)>;
    // Called on the reading thread after every chunk read, before the read
    // looks whether it is to stop; `stopping` is set once it is. Tests use
    // it to hold a read half way.
    using ChunkHook = std::function<void(const std::atomic<bool>& stopping)>;

    LogOpening(QWidget* window, TelemetryOwner& owner, WorkProgress& progress);
    // A read still going is stopped and waited for.
    ~LogOpening() override;

    // The File > Open handler: the dialog, then Open with its answer.
    void OpenFromMenu();

    // Starts loading the log at `path` as if it had been chosen in the
    // dialog. A log opened while another is read replaces it: the read going
    // on is stopped, and the new one starts once it has.
    void Open(const QString& path);
    // The same with the name's bytes as the system has them, which a
    // QString cannot always carry (a name that is not UTF-8).
    void Open(const QByteArray& nativePath);

    // Whether the file at `nativePath` starts like a recording (by its
    // content, not its name).
    static bool IsRecording(const QByteArray& nativePath);
    // Whether a log is being read (or waits for the one before it to stop).
    bool Loading() const { return job_ != nullptr; }
    // Stops the read going on; the window keeps showing the last good load
    // and the status line says that the load was cancelled. A load put on
    // display meanwhile (a change of the paste box) does the same.
    void Cancel();

    // Tests put their own chooser in place of the dialog.
    void SetChooser(LogFileChooser chooser) { chooser_ = std::move(chooser); }
    // Tests slow or hold the reading with a hook of their own.
    void SetChunkHook(ChunkHook hook) { chunkHook_ = std::move(hook); }

    // The file dialog with the log filters, not insisting that the file exists.
    static QString ChooseWithDialog(QWidget* parent);

signals:
    // The file chosen is a recording: the audio decoder takes it.
    void RecordingChosen(const QByteArray& nativePath);
    // A log is about to be loaded (a decoding that runs gives way to it).
    void LogChosen();
    // A read ended: its load is on display, or it failed or was cancelled.
    void LoadingEnded();

private:
    struct Job;

    // Starts the reading thread for `nativePath`.
    void Start(const QByteArray& nativePath);
    // The reading thread of `job` has ended: its load goes to the owner,
    // or the next log waiting starts.
    void Finished(const std::shared_ptr<Job>& job);
    // The bar follows the bytes read.
    void ShowProgress();

    QWidget* window_;
    TelemetryOwner& owner_;
    WorkProgress& progress_;
    LogFileChooser chooser_ = &LogOpening::ChooseWithDialog;
    ChunkHook chunkHook_;
    std::shared_ptr<Job> job_;  // the read going on
    QByteArray next_;           // a log opened while another was read
    QTimer progressTimer_;
};

}  // namespace qire
