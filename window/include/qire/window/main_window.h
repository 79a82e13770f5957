// Form1, the program's only working window. It makes the state owner, places
// the pieces that show the state (telemetry groups, channel selector and
// plot, navigator and position box, paste box) and owns the status line,
// holds the menus and runs the start-up sequence. The pieces are told of
// changes by the owner's signals; only the owner writes the state.
#pragma once

#include "qire/telemetry/frame_store.h"
#include "qire/window/telemetry_groups.h"

#include <QByteArray>
#include <QMainWindow>
#include <QPointer>
#include <QSettings>
#include <QString>

QT_BEGIN_NAMESPACE
class QDockWidget;
class QDragEnterEvent;
class QDropEvent;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QShowEvent;
QT_END_NAMESPACE

namespace qire {

class AboutWindow;
class ArchiveKeeper;
class SharingPanel;
class ChannelPlot;
class ChannelSelector;
class ChartChannels;
class ChartExport;
class CsvExport;
class FramesTable;
class HistoryView;
class ListenStrip;
class Listening;
class LogOpening;
class PasteBox;
class PictureExport;
class TelemetryOwner;
class WorkProgress;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // The window's state owner writes `state` for the window's whole life;
    // others may read it. `programDir`
    // is where "conf.ini" and our own converter are (the program's own
    // directory unless a test says otherwise).
    explicit MainWindow(TelemetryState& state, const QString& programDir = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    const TelemetryOwner& Owner() const { return *owner_; }
    LogOpening& Logs() { return *logOpening_; }
    PictureExport& Pictures() { return *pictureExport_; }
    FramesTable& Frames() { return *framesTable_; }
    ChartChannels& ChartLines() { return *chartChannels_; }
    CsvExport& Csv() { return *csvExport_; }
    ChartExport& ChartPictures() { return *chartExport_; }
    Listening& Listener() { return *listening_; }
    // The station's archive that the window's frames go to, and its history.
    ArchiveKeeper& Archive() { return *archiveKeeper_; }
    HistoryView& History();
    // File > Sharing: the sharing settings and the queue's counts.
    SharingPanel& Sharing();
    // The bar and Cancel button for long work, over the status line.
    WorkProgress& Progress() { return *progress_; }

    // Info: the about window, created once and brought forward after.
    void ShowAbout();

    // Where the user's choice of strips (shown, docked, floating) is kept.
    static constexpr const char* WindowStateKey = "window/state";

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    // The analysis of a pass: View > Frames, the exports in File, the Chart menu.
    void BuildAnalysis();
    // The archive every frame goes to, View > History and sharing.
    void BuildArchive();
    // The frames table's first place, beside the window where there is room.
    void PlaceFramesTable();
    // The window's designed size where the screen has room for it, else the
    // screen's available area (the client area then scrolls); placed
    // centred and wholly inside that area.
    void FitOnScreen();
    // The window's size with the client area, menus, tool bar and docked strips.
    QSize DesignedSize() const;
    // The docks as the user left them last time; they are followed from then on.
    void RestoreDocks();
    void FollowDocks();
    static QSettings ViewSettings();
    void StartUp();
    // Captions the chart for `channel` and plots it over the load's frames,
    // with the channels added beside it; with no frame loaded the plot
    // is empty.
    void PlotChannel(int channel);
    // Whether `event` brings one local file (a log dropped on the window).
    // The file's name as the system has it (bytes, not always UTF-8).
    static QByteArray DroppedFile(const QDropEvent* event);

    TelemetryOwner* owner_ = nullptr;
    TelemetryGroups groups_;
    ChannelSelector* selector_ = nullptr;
    ChannelPlot* plot_ = nullptr;
    ChartChannels* chartChannels_ = nullptr;
    FramesTable* framesTable_ = nullptr;
    ArchiveKeeper* archiveKeeper_ = nullptr;
    HistoryView* history_ = nullptr;  // made on first use
    SharingPanel* sharing_ = nullptr;  // made on first use
    CsvExport* csvExport_ = nullptr;
    ChartExport* chartExport_ = nullptr;
    bool placedFrames_ = false;  // the frames table was placed beside the window
    QDockWidget* listenDock_ = nullptr;
    PasteBox* pasteBox_ = nullptr;
    QScrollArea* scroll_ = nullptr;    // around the client area
    QLineEdit* statusLine_ = nullptr;  // Text7
    WorkProgress* progress_ = nullptr;  // over the status line's right part while work runs
    LogOpening* logOpening_ = nullptr;
    PictureExport* pictureExport_ = nullptr;
    ListenStrip* listenStrip_ = nullptr;  // the waterfall under the client area
    Listening* listening_ = nullptr;
    QPushButton* pictureButton_ = nullptr;  // Command1, "S"
    QPointer<AboutWindow> about_;
    QString programDir_;
    bool centred_ = false;
    bool placed_ = false;     // the first show chose fixed or maximised
    bool maximised_ = false;  // the screen is smaller than the window
    bool restored_ = false;
};

}  // namespace qire
