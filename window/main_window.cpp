#include "qire/window/main_window.h"

#include "qire/input/config_file.h"
#include "qire/window/about_window.h"
#include "qire/window/channel_chart.h"
#include "qire/window/frame_view.h"
#include "qire/window/look.h"
#include "qire/window/log_opening.h"
#include "qire/window/paste_box.h"
#include "qire/window/picture_export.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace qire {

MainWindow::MainWindow(TelemetryState& state, const QString& programDir, QWidget* parent)
    : QMainWindow(parent), state_(state),
      programDir_(programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("QIRE CW Telemetry Decoder (Qt)"));
    // A fixed single border: no minimise or maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, look::FormBackground());
    setPalette(palette);
    setFont(look::ControlFont());

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(look::ClientWidth, look::ClientHeight);
    setCentralWidget(client);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    groups_ = BuildTelemetryGroups(client);
    chart_ = new ChannelChart(client, state_, groups_);
    frameView_ = new FrameView(client, state_, groups_, *chart_);
    pasteBox_ = new PasteBox(client, state_, *frameView_);

    pictureButton_ = new QPushButton(QStringLiteral("S"), client);
    pictureButton_->setObjectName(QStringLiteral("Command1"));
    look::PlaceTwips(pictureButton_, 120, 9120, 495, 255);

    logOpening_ = new LogOpening(client, state_, groups_, *frameView_);
    pictureExport_ = new PictureExport(client, pictureButton_, state_, *frameView_, programDir_);

    // A log file dropped anywhere on the window opens, the paste box
    // included; dropped text still goes into the paste box.
    setAcceptDrops(true);
    client->findChild<QPlainTextEdit*>(QStringLiteral("Text8"))->viewport()->installEventFilter(this);

    BuildMenus();
    StartUp();
}

void MainWindow::BuildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("MnuFile"));
    QAction* open = file->addAction(QStringLiteral("Open"));
    open->setObjectName(QStringLiteral("MenuFileOpen"));
    connect(open, &QAction::triggered, logOpening_, &LogOpening::OpenFromMenu);
    QAction* exit = file->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("MenuFileExit"));
    // At once: every window goes, nothing is asked, nothing is written.
    connect(exit, &QAction::triggered, qApp, [] { QCoreApplication::exit(0); });

    auto* info = new QAction(QStringLiteral("Info"), this);
    info->setObjectName(QStringLiteral("MnuInfo"));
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

QString MainWindow::DroppedFile(const QDropEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (mime == nullptr || !mime->hasUrls() || mime->urls().size() != 1 || !mime->urls().front().isLocalFile())
        return {};
    return mime->urls().front().toLocalFile();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedFile(event).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QString file = DroppedFile(event);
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
    InitChannelTable(state_.ChannelTable);
    ResetChannelLabels(groups_, state_.ChannelTable);
    state_.ImagePath = QFile::encodeName(programDir_ + QLatin1Char('/')).toStdString();
    state_.ConfigPath = QFile::encodeName(programDir_ + QLatin1Char('/') + QLatin1String(ConfigFileName.data(), static_cast<qsizetype>(ConfigFileName.size())))
                            .toStdString();

    ConfigSettings settings{state_.ImagePath, true};
    ReadConfig(state_.ConfigPath, settings);
    state_.ImagePath = settings.ImagePath;
    pictureButton_->setVisible(settings.ShowPictureButton);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (centred_)
        return;
    centred_ = true;
    if (const QScreen* shown = screen()) {
        const QRect available = shown->availableGeometry();
        const QRect outer = frameGeometry();
        move(available.center() - QPoint(outer.width() / 2, outer.height() / 2));
    }
}

}  // namespace qire
