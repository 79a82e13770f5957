// A fresh main window for each test, shown offscreen, with the working
// directory in a new temporary directory (where "temp.info" lands), the C
// locale, and helpers that drive the window's controls the way a user does.
#pragma once

#include "qire/decoder/frame_store.h"
#include "qire/window/main_window.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QLineEdit>
#include <QPlainTextEdit>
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
    QLineEdit& Box(const char* control, int index) const
    {
        return Get<QLineEdit>(QStringLiteral("%1_%2").arg(QLatin1String(control)).arg(index));
    }
    QPlainTextEdit& PasteBox() const;
    QScrollBar& Navigator() const;
    QString StatusLine() const { return Get<QLineEdit>(QStringLiteral("Text7")).text(); }
    QString Position() const { return Get<QLineEdit>(QStringLiteral("Text2")).text(); }

    // Pastes `text` over the whole content of the paste box (Ctrl+A, Ctrl+V).
    void Paste(const QString& text);
    // Empties the paste box (Ctrl+A, Delete).
    void EmptyPasteBox();
    // Clicks the navigator's right arrow `steps` times, or its left arrow
    // when `steps` is negative.
    void StepNavigator(int steps);

    // The texts of a control array, e.g. Text3_0 to Text3_6.
    QStringList Texts(const char* control, int count) const;

    // "temp.info" in the working directory, as bytes; empty when missing.
    QByteArray Report() const;
    bool ReportExists() const;

    TelemetryState state;
    std::unique_ptr<MainWindow> window;

private:
    QTemporaryDir workDir_;
    QString previousDir_;
};

}  // namespace qire::test
