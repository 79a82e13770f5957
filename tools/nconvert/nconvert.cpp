// nconvert: the picture converter the window hands its BMP pictures to.
// It takes exactly the options the window passes:
//   nconvert -out png -transpcolor R G B -colors N [-quiet] [-D] FILE
// reads FILE, makes the colour RGB(R, G, B) transparent, reduces the picture
// to at most N colours, writes FILE with its extension replaced by ".png",
// and deletes FILE when given -D. The PNG is made in memory and written all
// or nothing (a temporary file beside it, renamed over it); when that fails
// the message gives the system's reason and FILE is kept.
#include "qire/files/file_result.h"
#include "qire/output/report_file.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

struct Options {
    QString format;
    QRgb transparent = 0;
    bool hasTransparent = false;
    int colors = 256;
    bool quiet = false;
    bool deleteSource = false;
    QString file;
};

int Fail(const QString& message)
{
    std::fprintf(stderr, "nconvert: %s\n", qPrintable(message));
    return 1;
}

std::optional<int> Number(const QStringList& args, qsizetype at, int low, int high)
{
    if (at >= args.size())
        return std::nullopt;
    bool ok = false;
    const int value = args[at].toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<Options> Parse(const QStringList& args, QString& error)
{
    Options options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == "-out" && i + 1 < args.size()) {
            options.format = args[++i];
        } else if (arg == "-transpcolor") {
            const auto r = Number(args, i + 1, 0, 255), g = Number(args, i + 2, 0, 255), b = Number(args, i + 3, 0, 255);
            if (!r || !g || !b) {
                error = "-transpcolor takes three numbers from 0 to 255";
                return std::nullopt;
            }
            options.transparent = qRgb(*r, *g, *b);
            options.hasTransparent = true;
            i += 3;
        } else if (arg == "-colors") {
            const auto n = Number(args, i + 1, 2, 256);
            if (!n) {
                error = "-colors takes a number from 2 to 256";
                return std::nullopt;
            }
            options.colors = *n;
            ++i;
        } else if (arg == "-quiet") {
            options.quiet = true;
        } else if (arg == "-D") {
            options.deleteSource = true;
        } else if (i == args.size() - 1 && !arg.startsWith('-')) {
            options.file = arg;
        } else {
            error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    if (options.format.compare("png", Qt::CaseInsensitive) != 0) {
        error = "only -out png is supported";
        return std::nullopt;
    }
    if (options.file.isEmpty()) {
        error = "no file to convert";
        return std::nullopt;
    }
    return options;
}

QString PngName(const QString& file)
{
    const QFileInfo info(file);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? file : file.left(file.size() - suffix.size() - 1);
    return base + ".png";
}

// Transparent pixels first, then at most `colors` colours (one of them the
// transparent one), without dithering so that flat window areas stay flat.
QImage Reduce(const QImage& source, const Options& options)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    if (options.hasTransparent) {
        const QRgb key = options.transparent & RGB_MASK;
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if ((line[x] & RGB_MASK) == key)
                    line[x] = 0;
            }
        }
    }
    QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    if (indexed.colorCount() > options.colors)
        indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    return indexed;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    QString error;
    const std::optional<Options> options = Parse(args, error);
    if (!options) {
        std::fprintf(stderr, "nconvert: %s\nusage: nconvert -out png -transpcolor R G B -colors N [-quiet] [-D] FILE\n",
                     qPrintable(error));
        return 2;
    }

    QImage source;
    if (!source.load(options->file))
        return Fail("cannot read " + options->file);

    const QString target = PngName(options->file);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!Reduce(source, *options).save(&buffer, "PNG"))
        return Fail("cannot write " + target + ": the picture could not be encoded as PNG");
    const qire::FileResult written = qire::WriteFileAtomically(
        QFile::encodeName(target).toStdString(), std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
    if (!written)
        return Fail("cannot write " + target + ": " + QString::fromLocal8Bit(qire::FileErrorReason(written.Error)));

    QFile sourceFile(options->file);
    if (options->deleteSource && !sourceFile.remove())
        return Fail("cannot delete " + options->file + ": " + sourceFile.errorString());
    if (!options->quiet)
        std::printf("%s -> %s\n", qPrintable(options->file), qPrintable(target));
    return 0;
}
