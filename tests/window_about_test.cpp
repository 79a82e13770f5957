// The about window from the Info menu.
#include "window_fixture.h"

#include "qire/window/about_window.h"

#include <QAction>
#include <QLabel>
#include <QTest>

namespace qire::test {
namespace {

TEST_F(WindowTest, InfoShowsOneAboutWindowWithTheVersionLine)
{
    QAction* info = window->findChild<QAction*>(QString(control::InfoMenu));
    info->trigger();
    info->trigger();
    const QList<AboutWindow*> abouts = window->findChildren<AboutWindow*>();
    ASSERT_EQ(abouts.size(), 1);
    AboutWindow* about = abouts.front();
    EXPECT_TRUE(about->isVisible());
    EXPECT_FALSE(about->isModal());
    EXPECT_EQ(about->windowTitle(), "Info");
    // The version and release date of the build (CMakeLists.txt), not a date of long ago.
    EXPECT_EQ(about->findChild<QLabel*>(QStringLiteral("Label2"))->text(), "Version 1.6    (13 December 2026)");
    EXPECT_EQ(about->findChild<QLabel*>(QStringLiteral("Label1"))->text(), "QIRE CW Telemetry Decoder");
    const QImage picture = about->findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(qAlpha(picture.pixel(picture.width() / 2, picture.height() / 2)), 255) << "the picture is drawn";

    about->close();
    QTest::qWait(0);
    info->trigger();
    EXPECT_EQ(window->findChildren<AboutWindow*>().size(), 1) << "a closed about window is made anew";
}

}  // namespace
}  // namespace qire::test
