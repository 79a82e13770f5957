// Window pictures: saving the BMP, the converter's arguments as the converter
// receives them, and our own converter end to end.
#include "qire/window/window_picture.h"

#include "qire/test/file_size_limit.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <cstdlib>

namespace qire {
namespace {

// Saves a small synthetic window picture and follows it through conversion to PNG. The tests first
// check saving, then how the converter is found and started, using a changed PATH and a fake
// script, and finally run the real converter as a separate process and inspect its exit code,
// messages and files. PATH is shared by the whole process, so tests that change it put the old
// value back.
QImage WindowLikePicture()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(240, 240, 240));
    // Red and green together differ for each pixel and stay below 256 (at most 236 and 195), so
    // the 40 by 30 rectangle holds 1200 colours and the converter really has to reduce them.
    for (int y = 10; y < 40; ++y) {
        for (int x = 20; x < 60; ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
    }
    return image;
}

TEST(WindowPicture, SavesBmpAndReportsFailure)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("qire_pass1.bmp");
    ASSERT_TRUE(SaveWindowPicture(WindowLikePicture(), path));
    QImage back(path, "BMP");
    EXPECT_EQ(back.size(), QSize(64, 48));

    // The parent folders don't exist, so opening the file fails with ENOENT, and the result must
    // carry both the path and that error.
    const FileResult failed = SaveWindowPicture(WindowLikePicture(), dir.filePath("no/such/dir/qire_x.bmp"));
    EXPECT_FALSE(failed);
    EXPECT_NE(failed.Path.find("qire_x.bmp"), std::string::npos) << failed.Path;
    EXPECT_EQ(failed.Error, ENOENT);
}

// A fake converter first on the PATH writes each argument it receives on a
// line of its own, so a picture name with blanks must arrive as one line.
TEST(WindowPicture, ConverterGetsItsArgumentsAsAList)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("args.txt");
    const QString script = dir.filePath("nconvert");
    {
        // The block closes the script before it is run: its text is then written out, and Linux
        // refuses to execute a file that is still open for writing.
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The arguments go to a ".part" file that is then renamed, so once the log exists it is
        // complete and the wait below can't read half of it.
        file.write(("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + log + ".part'\nmv '" + log +
                    ".part' '" + log + "'\n")
                       .toUtf8());
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    // The old PATH stays behind the new folder because the script itself needs mv.
    qputenv("PATH", QFile::encodeName(dir.path()) + ":" + oldPath);

    // Blanks, a semicolon and a command in the name would show up as extra or missing arguments if
    // a shell ever split it.
    const QString picture = "/tmp/my pics/qire_pass 1.bmp; rm -rf x";
    const bool started = StartConverter(picture, "/nonexistent");
    // PATH is restored before the assertion, which would otherwise leave the test with the fake
    // converter still in place.
    qputenv("PATH", oldPath);
    ASSERT_TRUE(started);

    // The converter runs on its own after the start, so the test polls for up to 200 * 50 ms, ten
    // seconds.
    for (int i = 0; i < 200 && !QFile::exists(log); ++i)
        QThread::msleep(50);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the fake converter did not run";
    const QStringList args = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // 240 three times is the grey that WindowLikePicture fills its background with.
    EXPECT_EQ(args, (QStringList{"-out", "png", "-transpcolor", "240", "240", "240", "-colors", "256", "-quiet", "-D",
                                 picture}));
}

TEST(WindowPicture, MissingConverterIsReported)
{
    const QByteArray oldPath = qgetenv("PATH");
    QTemporaryDir empty;
    qputenv("PATH", QFile::encodeName(empty.path()));
    EXPECT_TRUE(FindConverter(empty.path()).isEmpty());
    EXPECT_FALSE(StartConverter("/tmp/qire_x.bmp", empty.path()));
    qputenv("PATH", oldPath);
}

// Beside the program in a build, in libexec/qire when installed; the PATH
// (empty here) comes first.
TEST(WindowPicture, ConverterIsFoundBesideTheProgramAndWhereInstalled)
{
    const QByteArray oldPath = qgetenv("PATH");
    QTemporaryDir empty;
    qputenv("PATH", QFile::encodeName(empty.path()));
    for (const QString& place : {QStringLiteral("build/app"), QStringLiteral("usr/libexec/qire")}) {
        // A fresh root for each layout, so a converter from one can't satisfy the other.
        QTemporaryDir root;
        ASSERT_TRUE(QDir(root.path()).mkpath(place));
        ASSERT_TRUE(QDir(root.path()).mkpath("usr/bin"));
        const QString converter = root.filePath(place + "/nconvert");
        QFile file(converter);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        // An empty file with the execute right is enough, as it is looked up but not run.
        file.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        const QString programDir = root.filePath(place == "build/app" ? "build/app" : "usr/bin");
        // Canonical paths make the comparison independent of ".." parts or links in the path that
        // was found.
        EXPECT_EQ(QFileInfo(FindConverter(programDir)).canonicalFilePath(), QFileInfo(converter).canonicalFilePath())
            << place.toStdString();
    }
    qputenv("PATH", oldPath);
}

TEST(Converter, MakesTransparentPngWithAtMost256ColoursAndDeletesBmp)
{
    QTemporaryDir dir;
    const QString bmp = dir.filePath("qire pass1.bmp");
    ASSERT_TRUE(SaveWindowPicture(WindowLikePicture(), bmp));

    QProcess converter;
    converter.start(QIRE_NCONVERT, ConverterArguments(bmp));
    ASSERT_TRUE(converter.waitForFinished(30000));
    EXPECT_EQ(converter.exitCode(), 0) << converter.readAllStandardError().toStdString();
    EXPECT_TRUE(converter.readAllStandardOutput().isEmpty()) << "-quiet prints nothing";
    EXPECT_FALSE(QFile::exists(bmp)) << "-D deletes the BMP";

    QImage png(dir.filePath("qire pass1.png"), "PNG");
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), QSize(64, 48));
    // Pixel (0, 0) lies in the grey background, while (30, 20) lies inside the coloured rectangle
    // and must stay opaque.
    EXPECT_EQ(qAlpha(png.pixel(0, 0)), 0) << "the window grey is transparent";
    EXPECT_EQ(qAlpha(png.pixel(30, 20)), 255);
    QSet<QRgb> colours;
    for (int y = 0; y < png.height(); ++y) {
        for (int x = 0; x < png.width(); ++x)
            colours.insert(png.pixel(x, y));
    }
    EXPECT_LE(colours.size(), 256);
}

// On a full disk (here: the file size limit, which the converter inherits)
// the converter says why, exits 1, writes no PNG, not even an empty one, and
// keeps the BMP although it was told to delete it.
TEST(Converter, FullDiskGivesTheReasonAndKeepsTheBmp)
{
    QTemporaryDir dir;
    const QString bmp = dir.filePath("qire_full.bmp");
    ASSERT_TRUE(SaveWindowPicture(WindowLikePicture(), bmp));

    QProcess converter;
    {
        // The limit starts after the BMP is saved and before the converter starts, so the child
        // inherits it and the write that fails is the PNG's.
        const test::FileSizeLimit limit;
        converter.start(QIRE_NCONVERT, ConverterArguments(bmp));
        ASSERT_TRUE(converter.waitForFinished(30000));
    }
    EXPECT_EQ(converter.exitCode(), 1);
    const QString error = QString::fromLocal8Bit(converter.readAllStandardError());
    EXPECT_TRUE(error.contains("qire_full.png: File too large")) << error.toStdString();
    EXPECT_TRUE(QFile::exists(bmp));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"qire_full.bmp"}) << "no PNG, no temporary file";
}

TEST(Converter, UnreadableFileFails)
{
    QTemporaryDir dir;
    QProcess converter;
    converter.start(QIRE_NCONVERT, ConverterArguments(dir.filePath("missing.bmp")));
    ASSERT_TRUE(converter.waitForFinished(30000));
    EXPECT_NE(converter.exitCode(), 0);
    EXPECT_TRUE(converter.readAllStandardError().contains("missing.bmp"));
}

}  // namespace
}  // namespace qire

// The tests bring their own main so that a QCoreApplication exists while the Qt classes are in
// use.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
