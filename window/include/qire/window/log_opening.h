// File > Open, a log given on the command line, a log dropped on the window:
// every log file goes down the same road into the state owner's load, and a
// load that fails says why (status line and message box) and leaves the
// window showing the last good one. A recording chosen the same ways is
// handed on to the audio decoder.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace qire {

class TelemetryOwner;

// The filters of the open dialog; the first is selected.
inline constexpr const char* LogFilterText =
    "Log Files (Text Files (*.txt) (*.txt);;Recordings (*.wav *.flac *.ogg *.opus *.mp3);;All Files (*.*) (*)";

class LogOpening : public QObject {
    Q_OBJECT

public:
    // Asks the user for a log file; an empty name means cancelled.
    using LogFileChooser = std::function<QString(QWidget* parent)>;

    LogOpening(QWidget* window, TelemetryOwner& owner);

    // The File > Open handler: the dialog, then Open with its answer.
    void OpenFromMenu();

    // Loads the log at `path` as if it had been chosen in the dialog.
    void Open(const QString& path);
    // The same with the name's bytes as the system has them, which a
    // QString cannot always carry (a name that is not UTF-8).
    void Open(const QByteArray& nativePath);

    // Whether the file at `nativePath` starts like a recording (by its
    // content, not its name).
    static bool IsRecording(const QByteArray& nativePath);

    // Tests put their own chooser in place of the dialog.
    void SetChooser(LogFileChooser chooser) { chooser_ = std::move(chooser); }

    // The file dialog with the log filters, not insisting that the file exists.
    static QString ChooseWithDialog(QWidget* parent);

signals:
    // The file chosen is a recording: the audio decoder takes it.
    void RecordingChosen(const QByteArray& nativePath);
    // A log is about to be loaded (a decoding that runs gives way to it).
    void LogChosen();

private:
    QWidget* window_;
    TelemetryOwner& owner_;
    LogFileChooser chooser_ = &LogOpening::ChooseWithDialog;
};

}  // namespace qire
