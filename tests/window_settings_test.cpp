// The settings file beside the program, applied at start-up.
#include "window_fixture.h"

#include "qire/window/picture_export.h"

#include <QFile>
#include <QPushButton>

namespace qire::test {
namespace {

// Puts a conf.ini into the program directory through the fixture's WriteConfig hook and checks
// what the window's state and picture button make of it. The second test uses the base fixture
// without this override, so it sees the defaults.
class ConfigWindowTest : public ProgramDirTest {
protected:
    void WriteConfig() override
    {
        // Spaces round one equals sign, an upper-case key and CRLF line ends are part of the test.
        WriteFile(programDir_.path() + "/conf.ini", "# pictures\r\nimage_path = " +
                                                       QFile::encodeName(programDir_.path()) +
                                                       "/Shots\r\nSCREENSHOT=no\r\n");
    }
};

TEST_F(ConfigWindowTest, SettingsApplyAtStartUp)
{
    // The file names the folder without a final slash; the state holds it with one.
    EXPECT_EQ(QString::fromStdString(state.ImagePath), programDir_.path() + "/Shots/");
    EXPECT_EQ(QString::fromStdString(state.ConfigPath), programDir_.path() + "/conf.ini");
    EXPECT_FALSE(Get<QPushButton>(QString(control::PictureButton)).isVisible());
}

TEST_F(ProgramDirTest, WithoutConfigThePictureButtonShowsAndPicturesGoToThePictureFolder)
{
    EXPECT_EQ(QString::fromStdString(state.ImagePath), PictureExport::DefaultFolder() + "/");
    EXPECT_NE(QString::fromStdString(state.ImagePath), programDir_.path() + "/");
    EXPECT_TRUE(Get<QPushButton>(QString(control::PictureButton)).isVisible());
}

}  // namespace
}  // namespace qire::test
