// Saving a picture of the window as a BMP file and handing it to the image
// converter "nconvert", which makes the PNG.
#pragma once

#include "qire/files/file_result.h"

#include <QImage>
#include <QString>
#include <QStringList>

namespace qire {

// Writes `picture` as a BMP file at `path`, all or nothing.
FileResult SaveWindowPicture(const QImage& picture, const QString& path);

// The converter's arguments for a picture: PNG output, the window's grey
// RGB(240, 240, 240) transparent, at most 256 colours, quiet, BMP deleted.
// The picture name is one argument whatever it holds.
QStringList ConverterArguments(const QString& pictureName);

// Where "nconvert" is: the user's own on the PATH first, then the one
// installed beside the program. Empty when there is none.
QString FindConverter(const QString& programDir);

// Starts the converter detached, without a shell and without waiting.
// Returns false when it cannot be started.
bool StartConverter(const QString& pictureName, const QString& programDir);

}  // namespace qire
