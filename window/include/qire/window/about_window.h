// The about window: the program's title, version line, a picture and two
// contact lines. One instance, not modal.
#pragma once

#include <QString>
#include <QWidget>

namespace qire {

// "Version 1.6    (13 December 2026)": the project's version and release
// date, as the build gives them.
QString VersionLine();

class AboutWindow : public QWidget {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool centred_ = false;
};

}  // namespace qire
