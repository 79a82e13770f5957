#include "window/main_window.h"

#include "window/channel_chart.h"
#include "window/frame_view.h"
#include "window/look.h"
#include "window/paste_box.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace qire {

MainWindow::MainWindow(TelemetryState& state, QWidget* parent)
    : QMainWindow(parent), state_(state)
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

    BuildMenus();
    StartUp();
}

void MainWindow::BuildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("MnuFile"));
    // Open and Info come with log file loading and the about window.
    QAction* open = file->addAction(QStringLiteral("Open"));
    open->setObjectName(QStringLiteral("MenuFileOpen"));
    QAction* exit = file->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("MenuFileExit"));
    // At once: every window goes, nothing is asked, nothing is written.
    connect(exit, &QAction::triggered, qApp, [] { QCoreApplication::exit(0); });

    auto* info = new QAction(QStringLiteral("Info"), this);
    info->setObjectName(QStringLiteral("MnuInfo"));
    menuBar()->addAction(info);
}

void MainWindow::StartUp()
{
    InitChannelTable(state_.ChannelTable);
    ResetChannelLabels(groups_, state_.ChannelTable);
    const QString programDirectory = QCoreApplication::applicationDirPath();
    state_.ImagePath = QDir::toNativeSeparators(programDirectory + QLatin1Char('/')).toStdString();
    state_.ConfigPath = QDir::toNativeSeparators(programDirectory + QStringLiteral("/conf.ini")).toStdString();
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
