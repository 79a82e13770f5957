#include "qire/window/picture_export.h"

#include "qire/output/picture_name.h"
#include "qire/window/window_picture.h"
#include "qire/window/file_messages.h"
#include "qire/window/telemetry_owner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QStandardPaths>

namespace qire {

PictureExport::PictureExport(QWidget* client, QPushButton* button, TelemetryOwner& owner, QString programDir)
    : QObject(client), client_(client), button_(button), owner_(owner), programDir_(std::move(programDir))
{
    connect(button_, &QPushButton::clicked, this, &PictureExport::TakeScreenshot);
}

QString PictureExport::DefaultFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return pictures.isEmpty() ? QDir::homePath() : pictures;
}

void PictureExport::TakeScreenshot()
{
    // The widgets are rendered, not the screen copied, so the hidden button
    // is missing from the picture without waiting for a repaint.
    button_->hide();
    const QImage picture = client_->grab().toImage();
    button_->show();

    if (owner_.State().LogPath.empty()) {
        const QDate today = today_();
        owner_.NameLogIfUnnamed(DatedLogName(today.day(), today.month(), today.year()));
    }
    const std::string picturePath = PictureName(owner_.State().ImagePath, owner_.State().LogPath);
    const QString name = QFile::decodeName(picturePath.c_str());
    // The user's picture folder is made if it is not there yet; a folder
    // named in the settings is the user's to make.
    if (const QString folder = QFileInfo(name).absolutePath(); folder == QDir(DefaultFolder()).absolutePath())
        QDir().mkpath(folder);

    if (const FileResult saved = SaveWindowPicture(picture, name); !saved) {
        const QString reason = FileMessage(saved);
        owner_.SetStatus(reason);
        QMessageBox::warning(client_->window(), client_->window()->windowTitle(), reason);
        return;
    }
    owner_.SetStatus(tr("%1 saved").arg(QDir::toNativeSeparators(name)));

    if (!StartConverter(name, programDir_)) {
        QMessageBox::information(client_->window(), QStringLiteral("Error"), QStringLiteral("nconvert.exe not found"));
        return;
    }
    const QString converted = QFile::decodeName(ConvertedPictureName(picturePath).c_str());
    owner_.SetStatus(tr("%1 converted and saved").arg(QDir::toNativeSeparators(converted)));
}

}  // namespace qire
