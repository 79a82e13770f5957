#include "qire/window/main_window.h"

#include "qire/input/config_file.h"
#include "qire/window/about_window.h"
#include "qire/window/channel_plot.h"
#include "qire/window/channel_selector.h"
#include "qire/window/chart_channels.h"
#include "qire/window/frame_navigator.h"
#include "qire/window/control_names.h"
#include "qire/window/elided_line_edit.h"
#include "qire/window/look.h"
#include "qire/window/listen_strip.h"
#include "qire/window/listening.h"
#include "qire/window/log_opening.h"
#include "qire/window/paste_box.h"
#include "qire/window/picture_export.h"
#include "qire/window/telemetry_owner.h"
#include "qire/window/work_progress.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QWindow>
#include <QShowEvent>
#include <QStyle>
#include <QSettings>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

namespace qire {

MainWindow::MainWindow(TelemetryState& state, const QString& programDir, QWidget* parent)
    : QMainWindow(parent), owner_(new TelemetryOwner(state, this)),
      programDir_(programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir)
{
    setObjectName(QLatin1String(control::MainWindow));
    setWindowTitle(QStringLiteral("QIRE CW Telemetry Decoder (Qt)"));
    // A fixed single border: no minimise or maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, look::FormBackground());
    setPalette(palette);
    setFont(look::ControlFont());

    auto* client = new QWidget(this);
    client->setObjectName(QLatin1String(control::ClientArea));
    client->setFixedSize(look::ClientWidth, look::ClientHeight);
    // The client area keeps its designed size; on a screen too small for
    // it (a large scale factor) the window shrinks to the screen and the
    // client area scrolls inside it.
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QLatin1String(control::ClientScroll));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll_->setWidget(client);
    setCentralWidget(scroll_);

    groups_ = BuildTelemetryGroups(client, *owner_);
    selector_ = new ChannelSelector(this, groups_);
    plot_ = new ChannelPlot(client);
    chartChannels_ = new ChartChannels(this, *owner_, *plot_, groups_);

    // The status line is the window's: the owner says what it shows.
    statusLine_ = new ElidedLineEdit(client);
    statusLine_->setObjectName(QLatin1String(control::StatusLine));
    statusLine_->setFrame(false);
    statusLine_->setFocusPolicy(Qt::ClickFocus);  // read by eye; Tab goes to the controls
    statusLine_->setFont(look::ControlFont());
    look::SetBoxBackground(statusLine_, look::FormBackground());
    look::PlaceTwips(statusLine_, 720, 9120, 7935, 255);
    connect(owner_, &TelemetryOwner::StatusChanged, statusLine_, &QLineEdit::setText);
    // Long work shows its bar and Cancel button over the right part of the
    // status line, whose start still says what is going on.
    progress_ = new WorkProgress(client);
    look::PlaceTwips(progress_, 4680, 9105, 3840, 300);

    auto* position = new FramePositionBox(client, *owner_);
    position->SetLeftNeighbour(statusLine_);
    auto* navigator = new FrameNavigator(client, *owner_);
    pasteBox_ = new PasteBox(client, *owner_);
    // Tab goes from the paste box to the navigator, the two controls that
    // are used most; the boxes of the groups follow.
    setTabOrder(pasteBox_, navigator);

    // A picture of the window: too small for words, so an icon that says
    // "save", and the tool tip and accessible name say what.
    pictureButton_ = new QPushButton(client);
    pictureButton_->setObjectName(QLatin1String(control::PictureButton));
    pictureButton_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    pictureButton_->setToolTip(tr("Save a picture of the window (BMP and PNG) in the picture folder"));
    pictureButton_->setAccessibleName(tr("Save window picture"));
    look::PlaceTwips(pictureButton_, 120, 9120, 495, 255);

    logOpening_ = new LogOpening(client, *owner_, *progress_);
    pictureExport_ = new PictureExport(client, pictureButton_, *owner_, programDir_);

    // Audio: the waterfall strip under the client area, and the decoding of
    // recordings and of the sound card into the paste box.
    listenStrip_ = new ListenStrip(this);
    // It can be hidden (View > Listening strip), floated and docked again.
    listenDock_ = new QDockWidget(tr("Listening"), this);
    listenDock_->setObjectName(QStringLiteral("ListenDock"));
    listenDock_->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                             QDockWidget::DockWidgetFloatable);
    listenDock_->setAllowedAreas(Qt::AllDockWidgetAreas);
    listenDock_->setWidget(listenStrip_);
    addDockWidget(Qt::BottomDockWidgetArea, listenDock_);
    // Beside the client area the strip stands upright.
    connect(listenDock_, &QDockWidget::dockLocationChanged, listenStrip_, [this](Qt::DockWidgetArea area) {
        listenStrip_->SetUpright(!listenDock_->isFloating() &&
                                 (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea));
    });
    connect(listenDock_, &QDockWidget::topLevelChanged, listenStrip_, [this](bool floating) {
        const Qt::DockWidgetArea area = dockWidgetArea(listenDock_);
        listenStrip_->SetUpright(!floating && (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea));
    });
    listening_ = new Listening(client, *owner_, *pasteBox_, *listenStrip_);
    // A recording chosen stops a log being read, and a log chosen stops a
    // recording being decoded (each keeps what it had shown).
    connect(logOpening_, &LogOpening::RecordingChosen, logOpening_, &LogOpening::Cancel);
    connect(logOpening_, &LogOpening::RecordingChosen, listening_, &Listening::OpenRecording);
    connect(logOpening_, &LogOpening::LogChosen, listening_, &Listening::Cancel);
    // A recording's decoding shows on the status area's progress bar, whose
    // Cancel stops it (what was decoded stays); listening has no end to show.
    connect(listening_, &Listening::Began, progress_, [this](const QString& what, bool live) {
        if (!live)
            progress_->Begin(tr("Decoding %1").arg(QFileInfo(what).fileName()));
    });
    connect(listening_, &Listening::Progressed, progress_, &WorkProgress::SetFraction);
    connect(listening_, &Listening::Ended, progress_, [this] {
        if (!logOpening_->Loading())
            progress_->End();
    });
    connect(progress_, &WorkProgress::CancelRequested, listening_, &Listening::Cancel);

    // Every load ends with channel 1 charted and the normal mouse pointer.
    connect(selector_, &ChannelSelector::ChannelChosen, this, &MainWindow::PlotChannel);
    connect(owner_, &TelemetryOwner::LoadChanged, this, [this] {
        unsetCursor();
        selector_->TurnOn(1);
        PlotChannel(1);
    });

    // A log file dropped anywhere on the window opens, the paste box
    // included; dropped text still goes into the paste box.
    setAcceptDrops(true);
    pasteBox_->viewport()->installEventFilter(this);

    BuildMenus();
    BuildAnalysis();
    BuildArchive();
    RestoreDocks();
    StartUp();
}

// Decoding still running stops while the window is whole: stopping a sound
// card lets Qt deliver events already queued, some of them to this window,
// which would otherwise be half destroyed by then (only a QWidget left).
MainWindow::~MainWindow()
{
    delete listening_;
    listening_ = nullptr;
}

void MainWindow::BuildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QLatin1String(control::FileMenu));
    QAction* open = file->addAction(QStringLiteral("&Open"));
    open->setObjectName(QLatin1String(control::FileOpen));
    open->setShortcut(QKeySequence::Open);
    connect(open, &QAction::triggered, logOpening_, &LogOpening::OpenFromMenu);
    // Listen: the sound card's audio decoded as it comes; again to stop.
    QAction* listen = file->addAction(QStringLiteral("&Listen"));
    listen->setObjectName(QStringLiteral("MenuFileListen"));
    listen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    listen->setCheckable(true);
    listen->setToolTip(QStringLiteral("Listen to the receiver's audio on a sound input (Ctrl+L)"));
    connect(listen, &QAction::triggered, listening_, [this, listen] {
        listening_->ToggleListening();
        listen->setChecked(listening_->LiveRunning());
    });
    connect(listening_, &Listening::LiveChanged, listen, &QAction::setChecked);
    QToolBar* tools = addToolBar(QStringLiteral("Listen"));
    tools->setObjectName(QStringLiteral("ListenToolBar"));
    tools->setMovable(false);
    tools->addAction(listen);
    QAction* exit = file->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QLatin1String(control::FileExit));
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // At once: every window goes, nothing is asked, nothing is written.
    connect(exit, &QAction::triggered, qApp, [] { QCoreApplication::exit(0); });

    auto* info = new QAction(QStringLiteral("&Info"), this);
    info->setObjectName(QLatin1String(control::InfoMenu));
    menuBar()->addAction(info);
    connect(info, &QAction::triggered, this, &MainWindow::ShowAbout);
}

void MainWindow::ShowAbout()
{
    if (about_ == nullptr)
        about_ = new AboutWindow(this);
    about_->show();
    about_->raise();
    about_->activateWindow();
}

QByteArray MainWindow::DroppedFile(const QDropEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (mime == nullptr || !mime->hasUrls() || mime->urls().size() != 1 || !mime->urls().front().isLocalFile())
        return {};
    // The name's bytes from the list as it was sent: a name that is not
    // UTF-8 is percent-encoded there, and QUrl would make it U+FFFD.
    const QList<QByteArray> lines = mime->data(QStringLiteral("text/uri-list")).split('\n');
    for (const QByteArray& entry : lines) {
        const QByteArray line = entry.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith("file://")) {
            const QByteArray rest = line.mid(7);  // an empty host or "localhost", then the path
            if (const qsizetype slash = rest.indexOf('/'); slash >= 0)
                return QByteArray::fromPercentEncoding(rest.mid(slash));
        }
        break;
    }
    return QFile::encodeName(mime->urls().front().toLocalFile());
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedFile(event).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QByteArray file = DroppedFile(event);
    if (file.isEmpty())
        return;
    event->acceptProposedAction();
    logOpening_->Open(file);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The paste box would insert a dropped file's name as text: a file
    // dropped there is a log to open like anywhere else on the window.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDropEvent*>(event);
        if (!DroppedFile(drag).isEmpty()) {
            drag->acceptProposedAction();
            return true;
        }
    } else if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!DroppedFile(drop).isEmpty()) {
            dropEvent(drop);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::StartUp()
{
    owner_->ResetChannels();
    const QString configName = QLatin1String(ConfigFileName.data(), static_cast<qsizetype>(ConfigFileName.size()));
    owner_->SetStartUpPaths(QFile::encodeName(programDir_ + QLatin1Char('/')).toStdString(),
                            QFile::encodeName(programDir_ + QLatin1Char('/') + configName).toStdString());

    // Pictures go to the user's picture folder unless the settings name
    // one: the program's own folder is no place to write (an installed
    // copy cannot).
    ConfigSettings settings{QFile::encodeName(PictureExport::DefaultFolder() + QLatin1Char('/')).toStdString(), true};
    ReadConfig(owner_->State().ConfigPath, settings);
    owner_->SetImagePath(settings.ImagePath);
    pictureButton_->setVisible(settings.ShowPictureButton);
}

void MainWindow::PlotChannel(int channel)
{
    chartChannels_->Choose(channel);
}

QSize MainWindow::DesignedSize() const
{
    QSize designed(look::ClientWidth, menuBar()->sizeHint().height() + look::ClientHeight);
    // The tool bar and the docked strips take their room above and below
    // the client area: the window grows by it.
    for (const QToolBar* bar : findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
        if (!bar->isHidden())
            designed.rheight() += bar->sizeHint().height();
    for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (dock->isHidden() || dock->isFloating())
            continue;
        const int separator = style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
        const Qt::DockWidgetArea area = dockWidgetArea(dock);
        if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea)
            designed.rwidth() += dock->sizeHint().width() + separator;
        else
            designed.rheight() += dock->sizeHint().height() + separator;
    }
    return designed;
}

void MainWindow::setVisible(bool visible)
{
    if (visible && !placed_) {
        placed_ = true;
        // A screen smaller than the window (a small one, or large fonts):
        // the window opens maximised, resizable, and the client area
        // scrolls in it. The frame is not known before the window shows:
        // the title bar's height stands for it.
        if (const QScreen* shown = screen()) {
            const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
            const QSize room = shown->availableGeometry().size().shrunkBy(QMargins(0, title, 0, 0));
            const auto fits = [&] { return DesignedSize().width() <= room.width() && DesignedSize().height() <= room.height(); };
            // A screen too short for the listening strip under the client
            // area (1024 x 768) may be wide enough for it beside: the
            // strip goes to the right, and the whole client area shows.
            const Qt::DockWidgetArea stripArea = dockWidgetArea(listenDock_);
            if (!fits() && !listenDock_->isHidden() && !listenDock_->isFloating() &&
                (stripArea == Qt::BottomDockWidgetArea || stripArea == Qt::TopDockWidgetArea)) {
                addDockWidget(Qt::RightDockWidgetArea, listenDock_);
                listenStrip_->SetUpright(true);
                if (!fits()) {
                    addDockWidget(stripArea, listenDock_);
                    listenStrip_->SetUpright(false);
                }
            }
            if (!fits()) {
                maximised_ = true;
                setWindowFlags(Qt::Window);
                setWindowState(windowState() | Qt::WindowMaximized);
            }
        }
    }
    QMainWindow::setVisible(visible);
}

void MainWindow::FitOnScreen()
{
    const QScreen* shown = screen();
    if (shown == nullptr || maximised_)
        return;
    const QRect available = shown->availableGeometry();
    const QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
    const QSize room = available.size().shrunkBy(frame);
    setFixedSize(DesignedSize().boundedTo(room));

    // Centred, and never beyond the available area's top left corner, where
    // the menus are.
    const QSize outer = size().grownBy(frame);
    QPoint topLeft = available.center() - QPoint(outer.width() / 2, outer.height() / 2);
    topLeft.setX(std::clamp(topLeft.x(), available.left(), std::max(available.left(), available.right() + 1 - outer.width())));
    topLeft.setY(std::clamp(topLeft.y(), available.top(), std::max(available.top(), available.bottom() + 1 - outer.height())));
    move(topLeft);
}

void MainWindow::FollowDocks()
{
    // A strip shown, hidden, floated or docked: the fixed window takes its
    // size again (the maximised one has room as it is), and the user's
    // choice is kept for the next run.
    if (!maximised_ && centred_) {
        const QSize designed = DesignedSize();
        const QScreen* shown = screen();
        const QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
        setFixedSize(shown != nullptr ? designed.boundedTo(shown->availableGeometry().size().shrunkBy(frame)) : designed);
    }
    if (restored_)
        ViewSettings().setValue(QLatin1String(WindowStateKey), saveState());
}

void MainWindow::RestoreDocks()
{
    for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        for (auto signal : {&QDockWidget::visibilityChanged, &QDockWidget::topLevelChanged})
            connect(dock, signal, this, [this] { QTimer::singleShot(0, this, &MainWindow::FollowDocks); });
        connect(dock, &QDockWidget::dockLocationChanged, this,
                [this] { QTimer::singleShot(0, this, &MainWindow::FollowDocks); });
    }
    const QByteArray saved = ViewSettings().value(QLatin1String(WindowStateKey)).toByteArray();
    if (!saved.isEmpty()) {
        restoreState(saved);
        placedFrames_ = true;  // where the user left it
    }
    restored_ = true;
}

QSettings MainWindow::ViewSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("qire"), QStringLiteral("qire"));
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (centred_)
        return;
    centred_ = true;
    FitOnScreen();
    // Moved to another screen, the window fits that one.
    if (QWindow* handle = windowHandle())
        connect(handle, &QWindow::screenChanged, this, &MainWindow::FitOnScreen);
}

}  // namespace qire
