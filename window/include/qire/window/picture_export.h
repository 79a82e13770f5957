// The "S" button: a picture of the window's client area, saved as a BMP
// named after the log and handed to the converter that makes the PNG.
#pragma once

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QPushButton;
class QWidget;
QT_END_NAMESPACE

namespace qire {

class TelemetryOwner;

class PictureExport : public QObject {
    Q_OBJECT

public:
    // `client` is the area pictured; `button` is hidden while it is taken.
    PictureExport(QWidget* client, QPushButton* button, TelemetryOwner& owner, QString programDir);

    // Saves the picture and starts the converter.
    void TakeScreenshot();

    // Where pictures go when the settings name no folder: the user's
    // picture folder (made when the first picture is saved), else home.
    static QString DefaultFolder();

    // Tests fix the date of the dated default log name.
    void SetToday(std::function<QDate()> today) { today_ = std::move(today); }

private:
    QWidget* client_;
    QPushButton* button_;
    TelemetryOwner& owner_;
    QString programDir_;
    std::function<QDate()> today_ = &QDate::currentDate;
};

}  // namespace qire
