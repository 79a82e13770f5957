// The picture button: the picture named after the log (or dated), handed to
// the converter (a fake one, or our own), and failures that say why.
#include "window_fixture.h"

#include "qire/test/file_size_limit.h"

#include "qire/window/picture_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <optional>

namespace qire::test {
namespace {

// The picture button with a converter that is found (or not) through a PATH
// the test sets.
class PictureTest : public ProgramDirTest {
protected:
    void SetUp() override
    {
        ProgramDirTest::SetUp();
        oldPath_ = qgetenv("PATH");
        window->Pictures().SetToday([] { return QDate(2014, 1, 27); });
    }
    void TearDown() override
    {
        qputenv("PATH", oldPath_);
        ProgramDirTest::TearDown();
    }
    void UsePath(const QString& path) { qputenv("PATH", QFile::encodeName(path)); }
    void ClickS() { QTest::mouseClick(&Get<QPushButton>(QString(control::PictureButton)), Qt::LeftButton); }

    // A converter that notes its arguments, one per line, and does nothing else.
    QString FakeConverter()
    {
        const QString dir = WorkDir() + "/fake";
        QDir().mkpath(dir);
        WriteFile(dir + "/nconvert", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                         QFile::encodeName(dir) + "/args.part\"\nmv \"" + QFile::encodeName(dir) +
                                         "/args.part\" \"" + QFile::encodeName(dir) + "/args.txt\"\n");
        QFile::setPermissions(dir + "/nconvert", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return dir;
    }

    static QStringList WaitForLines(const QString& path)
    {
        for (int i = 0; i < 200 && !QFile::exists(path); ++i)
            QTest::qWait(50);
        return QString::fromUtf8(ReadFile(path)).split('\n', Qt::SkipEmptyParts);
    }

    QByteArray oldPath_;
};

// The button says what it does: an icon, a tool tip and a name for screen readers.
TEST_F(PictureTest, ButtonSaysWhatItDoes)
{
    const QPushButton& button = Get<QPushButton>(QString(control::PictureButton));
    EXPECT_FALSE(button.icon().isNull());
    EXPECT_TRUE(button.toolTip().contains("picture of the window")) << button.toolTip().toStdString();
    EXPECT_EQ(button.accessibleName(), "Save window picture");
    EXPECT_TRUE(PictureExport::DefaultFolder().startsWith(QDir::homePath())) << PictureExport::DefaultFolder().toStdString();
}

TEST_F(PictureTest, PictureIsNamedAfterTheLogAndHandedToTheConverter)
{
    Paste(FrameLine());
    const QString fake = FakeConverter();
    UsePath(fake + ":" + QString::fromLocal8Bit(oldPath_));
    state.ImagePath = QFile::encodeName(WorkDir() + "/my pics/").toStdString();
    QDir().mkpath(WorkDir() + "/my pics");
    state.LogPath = "/logs/pass 1.log";

    ClickS();
    const QString picture = WorkDir() + "/my pics/qire_pass 1.bmp";
    EXPECT_EQ(StatusLine(), WorkDir() + "/my pics/qire_pass 1.png converted and saved");
    EXPECT_EQ(WaitForLines(fake + "/args.txt"), (QStringList{"-out", "png", "-transpcolor", "240", "240", "240",
                                                             "-colors", "256", "-quiet", "-D", picture}));
    const QImage saved(picture, "BMP");
    ASSERT_EQ(saved.size(), QSize(720, 638));
    // The button was hidden while the picture was taken, and is back.
    const QPushButton& button = Get<QPushButton>(QString(control::PictureButton));
    EXPECT_EQ(saved.pixelColor(button.geometry().center()), QColor(240, 240, 240));
    EXPECT_TRUE(button.isVisible());
}

TEST_F(PictureTest, WithoutALogThePictureIsDated)
{
    UsePath(FakeConverter());
    ClickS();
    EXPECT_EQ(state.LogPath, "27012014.log");
    // No folder configured: the user's picture folder, made for it; never the program's.
    EXPECT_TRUE(QFile::exists(PictureExport::DefaultFolder() + "/qire_27012014.bmp"));
    EXPECT_FALSE(QFile::exists(programDir_.path() + "/qire_27012014.bmp"));
}

TEST_F(PictureTest, MissingConverterSaysSoAndKeepsTheSavedText)
{
    UsePath(WorkDir());
    MessageBoxSeen box;
    CloseNextMessageBox(box);
    ClickS();
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.text, "nconvert.exe not found");
    EXPECT_EQ(box.icon, QMessageBox::Information);
    EXPECT_EQ(StatusLine(), PictureExport::DefaultFolder() + "/qire_27012014.bmp saved");
}

TEST_F(PictureTest, PictureThatCannotBeSavedSaysSo)
{
    UsePath(FakeConverter());
    state.ImagePath = QFile::encodeName(WorkDir() + "/no/such/dir/").toStdString();
    MessageBoxSeen box;
    CloseNextMessageBox(box);
    ClickS();
    ASSERT_TRUE(box.seen);
    EXPECT_TRUE(box.text.contains("qire_27012014.bmp")) << box.text.toStdString();
    EXPECT_EQ(StatusLine(), box.text);
    EXPECT_FALSE(QFile::exists(WorkDir() + "/fake/args.txt")) << "no converter for a picture not saved";
}

struct PictureFailureCase {
    const char* name;
    bool folderFull;  // otherwise the picture's name is taken by a directory
    const char* reason;

    friend void PrintTo(const PictureFailureCase& c, std::ostream* out) { *out << c.name; }
};

class PictureNotSavedTest : public PictureTest, public ::testing::WithParamInterface<PictureFailureCase> {};

// A picture that cannot be written says why, starts no converter, and leaves
// an earlier picture of the same name whole. A full folder is a file size
// limit here, which binds root too.
TEST_P(PictureNotSavedTest, SaysWhyAndKeepsTheEarlierPicture)
{
    UsePath(FakeConverter() + ":" + QString::fromLocal8Bit(oldPath_));
    state.ImagePath = QFile::encodeName(WorkDir() + "/pics/").toStdString();
    QDir().mkpath(WorkDir() + "/pics");
    const QString picture = WorkDir() + "/pics/qire_27012014.bmp";
    QByteArray before;
    if (GetParam().folderFull) {
        ClickS();
        before = ReadFile(picture);
        ASSERT_GT(before.size(), 100000);
        // The converter of this first picture is done before the limit is set.
        ASSERT_FALSE(WaitForLines(WorkDir() + "/fake/args.txt").isEmpty());
    } else {
        QDir().mkpath(picture);
    }

    MessageBoxSeen box;
    CloseNextMessageBox(box);
    {
        std::optional<FileSizeLimit> limit;
        if (GetParam().folderFull)
            limit.emplace(100000);
        ClickS();
    }

    ASSERT_TRUE(box.seen);
    EXPECT_TRUE(box.text.startsWith("Cannot write " + picture + ": ")) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(GetParam().reason)) << box.text.toStdString();
    EXPECT_EQ(StatusLine(), box.text) << "the converter is not started";
    if (GetParam().folderFull)
        EXPECT_EQ(ReadFile(picture), before);
    else
        EXPECT_TRUE(QFileInfo(picture).isDir());
    EXPECT_EQ(QDir(WorkDir() + "/pics").entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{"qire_27012014.bmp"})
        << "no temporary file left";
}

const PictureFailureCase kPictureFailureCases[] = {
    {"FolderFull", true, "File too large"},
    {"NameTakenByADirectory", false, "Is a directory"},
};

INSTANTIATE_TEST_SUITE_P(Pictures, PictureNotSavedTest, ::testing::ValuesIn(kPictureFailureCases),
                         [](const ::testing::TestParamInfo<PictureFailureCase>& info) {
                             return std::string(info.param.name);
                         });

// Our own converter, beside the program: the PNG of the window, its grey
// transparent, at most 256 colours, the BMP gone.
class OwnConverterTest : public PictureTest {
protected:
    QString ProgramDir() const override { return QStringLiteral(QIRE_CONVERTER_DIR); }
};

TEST_F(OwnConverterTest, ConvertsTheGrabbedWindow)
{
    Paste(PassText(5));
    UsePath(WorkDir());  // nothing there: the converter beside the program is used
    state.ImagePath = QFile::encodeName(WorkDir() + "/").toStdString();
    ClickS();
    EXPECT_EQ(StatusLine(), WorkDir() + "/qire_temp.png converted and saved");

    const QString png = WorkDir() + "/qire_temp.png";
    for (int i = 0; i < 400 && QFile::exists(WorkDir() + "/qire_temp.bmp"); ++i)
        QTest::qWait(50);
    EXPECT_FALSE(QFile::exists(WorkDir() + "/qire_temp.bmp"));
    const QImage picture(png, "PNG");
    ASSERT_EQ(picture.size(), QSize(720, 638));
    EXPECT_EQ(qAlpha(picture.pixel(2, 630)), 0) << "window grey is transparent";
    const QPoint inValueBox = Box(control::ChannelValue, 1).mapTo(window->centralWidget(), QPoint(5, 5));
    EXPECT_EQ(qAlpha(picture.pixel(inValueBox)), 255) << "white value box stays opaque";
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            colours.insert(picture.pixel(x, y));
    }
    EXPECT_LE(colours.size(), 256);
}

}  // namespace
}  // namespace qire::test
