// A fresh main window for each test, shown offscreen, with the working
// directory in a new temporary directory (where "temp.info" lands), the C
// locale, and helpers that drive the window's controls the way a user does.
#pragma once

#include "qire/telemetry/frame_store.h"
#include "qire/window/control_names.h"
#include "qire/window/main_window.h"
#include "qire/window/paste_box.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QChart>
#include <QPointF>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <ostream>
#include <stdexcept>

// Readable failure messages for Qt's strings.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << '"' << bytes.toStdString() << '"';
}

namespace qire::test {

// A whole frame line, "QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2" with its
// satellite status byte (channel 5) replaced by `status`.
QString FrameLine(int status = 0x48);

// `count` frames, frame n carrying status byte n % 256, run together on one
// line with "HI HI" between them as a Morse reader writes them.
QString PassText(int count);

// Writes a whole file (the test fails when it cannot); reads one, empty when missing.
void WriteFile(const QString& path, const QByteArray& content);
QByteArray ReadFile(const QString& path);

// The points of line `line` of a frame chart (in the order the lines were
// added), over all the pieces it is drawn in: a line breaks where a frame
// has no value. Empty when there is no such line.
QList<QPointF> LinePoints(const QChart& chart, int line);

// What a message box said, once the test has closed it.
struct MessageBoxSeen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool seen = false;
};

// Closes the next message box as soon as it is up, noting what it said.
void CloseNextMessageBox(MessageBoxSeen& seen);

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The program directory the window is made with (conf.ini, converter);
    // empty for the test program's own.
    virtual QString ProgramDir() const { return {}; }
    // The working directory of the test (where "temp.info" lands).
    QString WorkDir() const { return workDir_.path(); }

    // The control with this objectName; a missing control fails the test.
    template <typename Control>
    Control& Get(const QString& name) const
    {
        auto* control = window->findChild<Control*>(name);
        if (control == nullptr)
            throw std::runtime_error("no control " + name.toStdString());
        return *control;
    }
    // The name of control `index` of a control array: "Text1_5".
    static QString Numbered(const char* array, int index)
    {
        return QStringLiteral("%1_%2").arg(QLatin1String(array)).arg(index);
    }
    QLineEdit& Box(const char* array, int index) const { return Get<QLineEdit>(Numbered(array, index)); }
    qire::PasteBox& PasteBox() const;
    QScrollBar& Navigator() const;
    QString StatusLine() const { return Get<QLineEdit>(QString(control::StatusLine)).text(); }
    QString Position() const { return Get<QLineEdit>(QString(control::PositionBox)).text(); }

    // Pastes `text` over the whole content of the paste box (Ctrl+A, Ctrl+V).
    void Paste(const QString& text);
    // Waits until the log being read (File > Open, a drop, Open) is on
    // display, or has failed and said why.
    void WaitForLoad();
    // Empties the paste box (Ctrl+A, Delete).
    void EmptyPasteBox();
    // Clicks the navigator's right arrow `steps` times, or its left arrow
    // when `steps` is negative.
    void StepNavigator(int steps);

    // The texts of a control array, e.g. Text3_0 to Text3_6.
    QStringList Texts(const char* control, int count) const;

    // "temp.info" in the working directory, as bytes; empty when missing.
    QByteArray Report() const;

    TelemetryState state;
    std::unique_ptr<MainWindow> window;

private:
    QTemporaryDir workDir_;
    QString previousDir_;
};

// A program directory of the test's own, with a conf.ini when a test writes one.
class ProgramDirTest : public WindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programDir_.isValid());
        WriteConfig();
        WindowTest::SetUp();
    }
    QString ProgramDir() const override { return programDir_.path(); }
    virtual void WriteConfig() {}

    QTemporaryDir programDir_;
};

}  // namespace qire::test
