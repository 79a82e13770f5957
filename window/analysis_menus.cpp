// The analysis of a pass in the main window: the frames table (View >
// Frames), the CSV export and the chart pictures (File), and the Chart menu
// (channels beside the chosen one, zoom). Kept apart from the window's own
// layout and start-up in main_window.cpp.
#include "qire/window/main_window.h"

#include "qire/window/channel_plot.h"
#include "qire/window/chart_channels.h"
#include "qire/window/chart_export.h"
#include "qire/window/control_names.h"
#include "qire/window/csv_export.h"
#include "qire/window/frames_table.h"
#include "qire/window/telemetry_owner.h"

#include <QAction>
#include <QChartView>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTableView>

#include <algorithm>
#include <array>

namespace qire {

void MainWindow::BuildAnalysis()
{
    framesTable_ = new FramesTable(this, *owner_);
    // A window of its own beside the main window where the screen has room,
    // else docked under the client area; the user may dock it, float it
    // or hide it. Hidden until View > Frames.
    framesTable_->setAllowedAreas(Qt::AllDockWidgetAreas);
    addDockWidget(Qt::BottomDockWidgetArea, framesTable_);
    framesTable_->setFloating(true);
    framesTable_->hide();
    csvExport_ = new CsvExport(this, *owner_);
    chartExport_ = new ChartExport(this, *owner_, *plot_);

    const auto makeAction = [this](const QString& text, const char* name, const QKeySequence& keys, auto&& handler) {
        auto* action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };

    // File: the exports, before Exit.
    QMenu* file = menuBar()->findChild<QMenu*>(QLatin1String(control::FileMenu));
    QAction* exit = file->findChild<QAction*>(QLatin1String(control::FileExit));
    file->insertAction(exit, makeAction(tr("Export &CSV..."), "ExportCsv", QKeySequence(tr("Ctrl+E")),
                                        [this] { csvExport_->ExportFromMenu(); }));
    file->insertAction(exit, makeAction(tr("Save c&hart picture..."), "SaveChartPicture",
                                        QKeySequence(tr("Ctrl+Shift+S")), [this] { chartExport_->SaveFromMenu(); }));
    file->insertAction(exit, makeAction(tr("Cop&y chart picture"), "CopyChartPicture",
                                        QKeySequence(tr("Ctrl+Shift+C")), [this] { chartExport_->CopyToClipboard(); }));
    file->insertSeparator(exit);

    // View and Chart come before Info.
    QAction* info = findChild<QAction*>(QLatin1String(control::InfoMenu));
    // View: the frames table.
    auto* view = new QMenu(tr("&View"), menuBar());
    menuBar()->insertMenu(info, view);
    view->setObjectName(QStringLiteral("ViewMenu"));
    QAction* frames = framesTable_->toggleViewAction();
    frames->setText(tr("&Frames"));
    frames->setObjectName(QStringLiteral("ViewFrames"));
    frames->setShortcut(QKeySequence(tr("Ctrl+T")));
    view->addAction(frames);
    connect(frames, &QAction::triggered, this, [this](bool shown) {
        if (!shown)
            return;
        if (!placedFrames_) {
            placedFrames_ = true;
            PlaceFramesTable();
        }
        framesTable_->raise();
        framesTable_->activateWindow();
        framesTable_->View().setFocus();
    });
    // The listening strip can go and come back, as the frames table can.
    QAction* strip = listenDock_->toggleViewAction();
    strip->setText(tr("&Listening strip"));
    strip->setObjectName(QStringLiteral("ViewListenStrip"));
    view->addAction(strip);
    view->addSeparator();
    view->addAction(&framesTable_->CopyAction());
    view->addAction(&framesTable_->SortAction());

    // Chart: channels beside the chosen one, zoom, focus.
    auto* chart = new QMenu(tr("&Chart"), menuBar());
    menuBar()->insertMenu(info, chart);
    chart->setObjectName(QStringLiteral("ChartMenu"));
    QMenu* channels = chart->addMenu(tr("&Add channel"));
    channels->setObjectName(QStringLiteral("ChartChannelsMenu"));
    channels->setToolTipsVisible(true);
    std::array<QAction*, ChannelCount> channelActions{};
    for (int c = 0; c < ChannelCount; ++c) {
        QAction* action = channels->addAction(
            QString::fromStdString(ChannelCaption(owner_->State().ChannelTable[static_cast<std::size_t>(c)])));
        action->setObjectName(QStringLiteral("ChartChannel_%1").arg(c));
        action->setCheckable(true);
        action->setToolTip(tr("Ctrl+Space on the channel's selector does the same"));
        connect(action, &QAction::triggered, this, [this, c] { chartChannels_->Toggle(c); });
        channelActions[static_cast<std::size_t>(c)] = action;
    }
    const auto showChannels = [this, channelActions] {
        for (int c = 0; c < ChannelCount; ++c) {
            QAction* action = channelActions[static_cast<std::size_t>(c)];
            action->setChecked(chartChannels_->Shows(c));
            action->setEnabled(c != chartChannels_->Chosen());
        }
    };
    connect(chartChannels_, &ChartChannels::ChannelsChanged, this, showChannels);
    showChannels();
    chart->addAction(makeAction(tr("&Take added channels off"), "ChartTakeAllOff", QKeySequence(tr("Ctrl+Shift+R")),
                                [this] { chartChannels_->TakeAllOff(); }));
    chart->addSeparator();
    chart->addAction(makeAction(tr("Zoom &in"), "ChartZoomIn", QKeySequence::ZoomIn, [this] { plot_->ZoomIn(); }));
    chart->addAction(makeAction(tr("Zoom &out"), "ChartZoomOut", QKeySequence::ZoomOut, [this] { plot_->ZoomOut(); }));
    chart->addAction(makeAction(tr("&Reset zoom"), "ChartResetZoom", QKeySequence(tr("Ctrl+0")),
                                [this] { plot_->ResetZoom(); }));
    chart->addAction(makeAction(tr("&Go to the chart"), "ChartFocus", QKeySequence(tr("Ctrl+Shift+G")),
                                [this] { plot_->View().setFocus(Qt::ShortcutFocusReason); }));
}

void MainWindow::PlaceFramesTable()
{
    // Beside the window where the screen has room, else below it, else
    // over its lower half.
    const QRect area = screen() != nullptr ? screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
    const QRect outer = frameGeometry();
    constexpr int kGap = 8;
    constexpr int kWidth = 960;
    constexpr int kHeight = 420;
    QRect place(outer.right() + kGap, outer.top(), std::min(kWidth, area.right() - outer.right() - kGap),
                outer.height());
    if (place.width() < kWidth / 2) {
        place = QRect(outer.left(), outer.bottom() + kGap, kWidth, std::min(kHeight, area.bottom() - outer.bottom() - kGap));
        if (place.height() < kHeight / 2) {
            // No room beside or below: docked under the client area rather
            // than over the chart, the status line and Cancel.
            framesTable_->setFloating(false);
            return;
        }
    }
    // The place is for the table with its frame: the frame is taken off.
    const QRect inner = framesTable_->geometry();
    const QRect outerTable = framesTable_->frameGeometry();
    const QMargins frame(inner.left() - outerTable.left(), inner.top() - outerTable.top(),
                         outerTable.right() - inner.right(), outerTable.bottom() - inner.bottom());
    framesTable_->setGeometry(place.intersected(area).marginsRemoved(frame));
}

}  // namespace qire
