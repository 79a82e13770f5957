// hostile_probe: puts one bad input through the real window, offscreen, and
// says what the window made of it and how long it took until the window
// answered again. bench/hostile runs it under /usr/bin/time for the figures.
//
//   hostile_probe paste FILE   pastes the content of FILE into the paste box
//   hostile_probe paste-more FILE  the same into a box that already holds
//                              FILE's content, at its end
//   hostile_probe open FILE    opens FILE as File > Open does
//   hostile_probe start DIR    starts the window with DIR as its program
//                              directory, so that it reads DIR/conf.ini
//   hostile_probe picture DIR  shows a frame and saves the window's picture
//                              in DIR with the "S" button
//
// Prints one line: frames found and kept, the position box, the status line
// (shortened), what a message box said, and the milliseconds until a queued
// event ran again after the action. Exit status 0 whenever the window
// survived; what it did is in the line.
#include "qire/window/control_names.h"
#include "qire/window/main_window.h"
#include "qire/window/paste_box.h"

#include "qire/window/log_opening.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

QString Shortened(QString text)
{
    text.replace(QLatin1Char('\0'), QStringLiteral("\\0"));
    return text.size() > 100 ? text.left(100) + QStringLiteral("...(%1 characters)").arg(text.size()) : text;
}

int Usage()
{
    std::fprintf(stderr, "usage: hostile_probe paste FILE | paste-more FILE | open FILE | start DIR | picture DIR\n");
    return 2;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3)
        return Usage();
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString argument = QString::fromLocal8Bit(argv[2]);
    if (mode != "paste" && mode != "paste-more" && mode != "open" && mode != "start" && mode != "picture")
        return Usage();

    // A message box is closed as soon as it shows; its text is reported.
    // Any other question (a recording's start time) goes unanswered.
    QString message;
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, &app, [&message] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            message = box->text();
            box->accept();
        } else if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->reject();
        }
    });
    closer.start();

    qire::TelemetryState state;
    QElapsedTimer clock;
    std::unique_ptr<qire::MainWindow> window;
    std::function<void()> action;
    if (mode == "start") {
        action = [&] { window = std::make_unique<qire::MainWindow>(state, argument); };
    } else {
        window = std::make_unique<qire::MainWindow>(state);
        if (mode == "paste" || mode == "paste-more") {
            QFile file(argument);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "hostile_probe: cannot read %s\n", argv[2]);
                return 1;
            }
            QApplication::clipboard()->setText(QString::fromUtf8(file.readAll()));
            auto* box = window->findChild<qire::PasteBox*>(QString(qire::control::PasteBox));
            if (mode == "paste-more") {
                box->paste();
                box->SetCursor(box->ContentBytes(), box->ContentBytes());
            }
            action = [box] { QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier); };
        } else if (mode == "open") {
            action = [&] { window->Logs().Open(argument); };
        } else {
            auto* box = window->findChild<qire::PasteBox*>(QString(qire::control::PasteBox));
            box->setPlainText(QStringLiteral("DE QX0TLM QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2 HI HI"));
            state.ImagePath = QFile::encodeName(argument + QLatin1Char('/')).toStdString();
            action = [&] { window->findChild<QPushButton*>(QString(qire::control::PictureButton))->click(); };
        }
    }
    if (window != nullptr) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return 1;
    }

    clock.start();
    action();
    bool answered = false;
    QTimer::singleShot(0, &app, [&answered] { answered = true; });
    while (!answered)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 ms = clock.elapsed();
    // A log is read on its own thread: the window answers at once, the
    // frames come when the read ends.
    while (window != nullptr && window->Logs().Loading())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 loadedMs = clock.elapsed();

    auto text = [&](const char* name) { return window->findChild<QLineEdit*>(QLatin1String(name))->text(); };
    const auto* button = window->findChild<QPushButton*>(QString(qire::control::PictureButton));
    std::printf("frames=%lld kept=%lld position='%s' status='%s' message='%s' image_path='%s' picture_button=%s "
                "answered_after_ms=%lld done_after_ms=%lld\n",
                static_cast<long long>(state.FrameCount), static_cast<long long>(state.KeptFrameCount()),
                qPrintable(text(qire::control::PositionBox)), qPrintable(Shortened(text(qire::control::StatusLine))), qPrintable(Shortened(message)),
                qPrintable(Shortened(QString::fromStdString(state.ImagePath))),
                button->isVisibleTo(window.get()) ? "shown" : "hidden", static_cast<long long>(ms),
                static_cast<long long>(loadedMs));
    return 0;
}
