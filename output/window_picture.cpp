/*
 * Saves a window image as a BMP file and can hand it to the external nconvert program. The image
 * goes through QSaveFile, so an existing file at the path is replaced only when commit succeeds.
 * Conversion is a separate step that needs the saved file's name.
 */
#include "output/window_picture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace qire {

WriteResult SaveWindowPicture(const QImage& picture, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, "Cannot save " + QDir::toNativeSeparators(path).toStdString() + ": " +
                           file.errorString().toStdString()};
    if (!picture.save(&file, "BMP")) {
        file.cancelWriting();
        return {false, "Cannot save " + QDir::toNativeSeparators(path).toStdString() + ": " +
                           (file.error() != QFileDevice::NoError ? file.errorString().toStdString()
                                                                 : std::string("the picture could not be encoded"))};
    }
    // Write errors held back until now also surface here, so success is reported only after this
    // call.
    if (!file.commit())
        return {false, "Cannot save " + QDir::toNativeSeparators(path).toStdString() + ": " +
                           file.errorString().toStdString()};
    return {};
}

QStringList ConverterArguments(const QString& pictureName)
{
    return {"-out", "png", "-transpcolor", "240", "240", "240", "-colors", "256", "-quiet", "-D", pictureName};
}

QString FindConverter(const QString& programDir)
{
    // A converter on the PATH wins over one in the program directory.
    const QString onPath = QStandardPaths::findExecutable("nconvert");
    if (!onPath.isEmpty())
        return onPath;
    return QStandardPaths::findExecutable("nconvert", {programDir});
}

bool StartConverter(const QString& pictureName, const QString& programDir)
{
    const QString converter = FindConverter(programDir);
    if (converter.isEmpty())
        return false;
    // True means only that the process started; its outcome is not awaited.
    return QProcess::startDetached(converter, ConverterArguments(pictureName));
}

}  // namespace qire
