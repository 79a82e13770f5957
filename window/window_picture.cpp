#include "qire/window/window_picture.h"

#include "qire/output/report_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace qire {

FileResult SaveWindowPicture(const QImage& picture, const QString& path)
{
    // Encoded in memory, then written all or nothing by the writer of the
    // report. QSaveFile would not do: a short write on a full disk can be
    // committed as a whole file, and a failed one reports "Unknown error".
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "BMP"))
        return FileResult::Failure(FileResult::Step::Write, ContentNotEncoded, QFile::encodeName(path).toStdString());
    return WriteFileAtomically(QFile::encodeName(path).toStdString(),
                               std::string_view(bmp.constData(), static_cast<std::size_t>(bmp.size())));
}

QStringList ConverterArguments(const QString& pictureName)
{
    return {"-out", "png", "-transpcolor", "240", "240", "240", "-colors", "256", "-quiet", "-D", pictureName};
}

QString FindConverter(const QString& programDir)
{
    const QString onPath = QStandardPaths::findExecutable("nconvert");
    if (!onPath.isEmpty())
        return onPath;
    // Built: beside the program. Installed: in the program's own folder
    // under libexec.
    return QStandardPaths::findExecutable(
        "nconvert", {programDir, QDir::cleanPath(programDir + "/" QIRE_INSTALLED_CONVERTER_DIR)});
}

bool StartConverter(const QString& pictureName, const QString& programDir)
{
    const QString converter = FindConverter(programDir);
    if (converter.isEmpty())
        return false;
    return QProcess::startDetached(converter, ConverterArguments(pictureName));
}

}  // namespace qire
