#include "qire/window/picture_export.h"

#include "qire/output/picture_name.h"
#include "qire/window/window_picture.h"
#include "qire/window/file_messages.h"
#include "qire/window/frame_view.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>

namespace qire {

PictureExport::PictureExport(QWidget* client, QPushButton* button, TelemetryState& state, FrameView& view,
                             QString programDir)
    : QObject(client), client_(client), button_(button), state_(state), view_(view),
      programDir_(std::move(programDir))
{
    connect(button_, &QPushButton::clicked, this, &PictureExport::TakeScreenshot);
}

void PictureExport::TakeScreenshot()
{
    // The widgets are rendered, not the screen copied, so the hidden button
    // is missing from the picture without waiting for a repaint.
    button_->hide();
    const QImage picture = client_->grab().toImage();
    button_->show();

    if (state_.LogPath.empty()) {
        const QDate today = today_();
        state_.LogPath = DatedLogName(today.day(), today.month(), today.year());
    }
    const std::string picturePath = PictureName(state_.ImagePath, state_.LogPath);
    const QString name = QFile::decodeName(picturePath.c_str());

    if (const FileResult saved = SaveWindowPicture(picture, name); !saved) {
        const QString reason = FileMessage(saved);
        view_.ShowMessage(reason);
        QMessageBox::warning(client_->window(), client_->window()->windowTitle(), reason);
        return;
    }
    view_.ShowMessage(QDir::toNativeSeparators(name) + QStringLiteral(" saved"));

    if (!StartConverter(name, programDir_)) {
        QMessageBox::information(client_->window(), QStringLiteral("Error"), QStringLiteral("nconvert.exe not found"));
        return;
    }
    const QString converted = QFile::decodeName(ConvertedPictureName(picturePath).c_str());
    view_.ShowMessage(QDir::toNativeSeparators(converted) + QStringLiteral(" converted and saved"));
}

}  // namespace qire
