// The about window: the program's title, version line, a picture and two
// contact lines. One instance, not modal.
#pragma once

#include <QString>
#include <QWidget>

namespace qire {

inline constexpr const char* ProgramVersion = "1.6";
inline constexpr const char* ProgramDate = "25 January 2014";

// "Version 1.6    (25 January 2014)".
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
