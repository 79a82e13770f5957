// File > Export CSV against qire-decode's CSV of the same log or recording,
// byte for byte, and the chart saved as PNG and SVG and copied, whole or
// not at all.
#include "window_fixture.h"

#include "qire/window/chart_export.h"
#include "qire/window/chart_channels.h"
#include "qire/window/channel_plot.h"
#include "qire/window/csv_export.h"
#include "qire/window/frames_model.h"
#include "qire/window/listening.h"
#include "qire/window/log_opening.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTest>

namespace qire::test {
namespace {

// Decoded frames, a garbled one, an incomplete one, a text that needs CSV
// quoting and a name that is not plain ASCII: every kind of row.
const QByteArray kLog =
    "DE QX0TLM QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2\r\n"
    "QIRE 89 CF AD 91 4T 2D 2E A0 50 B4 E2\r\n"
    "QIRE 89 CF A0 91 10 2D 2E B0 50 B4 E2\r\n"
    "QIRE 89 CF\r\n"
    "QIRE 89 CF B4 91 20 2D 2E 90 50 B4 E2 K\r\n"
    "QIRE 89 \"CF\", B4 91 20 2D 2E 90 50 B4 E2\r\n";

class ExportTest : public WindowTest {
protected:
    // What qire-decode writes for `path`, given as the window opened it.
    static QByteArray DecoderCsv(const QString& path)
    {
        QProcess decoder;
        decoder.start(QStringLiteral(QIRE_DECODE), {path});
        EXPECT_TRUE(decoder.waitForFinished(60000));
        EXPECT_EQ(decoder.exitCode(), 0) << decoder.readAllStandardError().toStdString();
        return decoder.readAllStandardOutput();
    }
};

TEST_F(ExportTest, ExportedCsvIsQireDecodesCsvOfTheSameLog)
{
    const QString log = QDir(WorkDir()).filePath(QStringLiteral("pass \u00E9t\u00E9.log"));
    WriteFile(log, kLog);
    window->Logs().Open(log);
    WaitForLoad();
    ASSERT_EQ(state.FrameCount, 6);
    const QString csv = QDir(WorkDir()).filePath(QStringLiteral("out.csv"));
    ASSERT_TRUE(window->Csv().Export(csv));
    const QByteArray expected = DecoderCsv(log);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(ReadFile(csv), expected);
    EXPECT_TRUE(expected.contains(",4.1791264,")) << expected.toStdString();  // without noise
    EXPECT_EQ(StatusLine(), QStringLiteral("6 frames written to %1").arg(QDir::toNativeSeparators(csv)));
}

// A bundled recording decoded in the window and exported: the very CSV that
// qire-decode writes for it, with where each frame was heard (start, end,
// pitch, speed, SNR, confidence), named after the recording. Copied under a
// name with its start time, the UTC column is filled the same way too.
TEST_F(ExportTest, ExportedCsvOfARecordingIsQireDecodesCsvOfIt)
{
    const QString sample = QStringLiteral(QIRE_SAMPLES_DIR "/pass-2026-12-01.ogg");
    const QString timed = QDir(WorkDir()).filePath(QStringLiteral("pass_2026-12-01T10-22-33.ogg"));
    ASSERT_TRUE(QFile::copy(sample, timed));
    for (const QString& recording : {sample, timed}) {
        SCOPED_TRACE(recording.toStdString());
        QSignalSpy ended(&window->Listener(), &Listening::Ended);
        window->Logs().Open(recording);
        ASSERT_TRUE(ended.wait(120000));
        ASSERT_GE(state.FrameCount, 3);

        const QString csv = QDir(WorkDir()).filePath(QStringLiteral("recording.csv"));
        ASSERT_TRUE(window->Csv().Export(csv));
        const QByteArray expected = DecoderCsv(recording);
        EXPECT_EQ(ReadFile(csv), expected);
        // Not a row without where it was heard: every frame row has its pitch.
        const QList<QByteArray> rows = expected.split('\n');
        ASSERT_GE(rows.size(), 5);
        EXPECT_TRUE(rows[1].startsWith(QFile::encodeName(recording) + ",1,")) << rows[1].toStdString();
        EXPECT_FALSE(rows[1].contains(",,,,,,")) << rows[1].toStdString();
        EXPECT_EQ(rows[1].contains(",2026-12-01T10:2"), recording == timed) << rows[1].toStdString();
        EXPECT_EQ(window->Csv().SuggestedName(),
                  QFileInfo(recording).dir().filePath(QFileInfo(recording).completeBaseName() + ".csv"));
    }
}

TEST_F(ExportTest, TheMenuProposesTheLogsNameAndWritesWhereTheUserSays)
{
    const QString log = QDir(WorkDir()).filePath(QStringLiteral("pass1.txt"));
    WriteFile(log, kLog);
    window->Logs().Open(log);
    WaitForLoad();
    QString proposed;
    const QString chosen = QDir(WorkDir()).filePath(QStringLiteral("chosen.csv"));
    window->Csv().SetChooser([&](QWidget*, const QString& suggested) {
        proposed = suggested;
        return chosen;
    });
    // From the paste box, where the keyboard usually is.
    PasteBox().setFocus();
    QTest::keyClick(&PasteBox(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(proposed, QDir(WorkDir()).filePath(QStringLiteral("pass1.csv")));
    EXPECT_EQ(ReadFile(chosen), DecoderCsv(log));
}

TEST_F(ExportTest, AFailedExportWritesNothingAndSaysWhy)
{
    Paste(FrameLine());
    const QString csv = QDir(WorkDir()).filePath(QStringLiteral("no such folder/out.csv"));
    MessageBoxSeen seen;
    CloseNextMessageBox(seen);
    EXPECT_FALSE(window->Csv().Export(csv));
    EXPECT_TRUE(seen.seen);
    EXPECT_TRUE(seen.text.startsWith(QStringLiteral("Cannot write"))) << seen.text.toStdString();
    EXPECT_EQ(StatusLine(), seen.text);
    EXPECT_FALSE(QFile::exists(csv));
    EXPECT_EQ(QDir(WorkDir()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"temp.info"});
}

class ChartPictureTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Paste(PassText(6));
        ASSERT_TRUE(window->ChartLines().Toggle(8));  // volts on the left, milliamperes on the right
    }
    ChartExport& Pictures() const { return window->ChartPictures(); }
    QString Path(const char* name) const { return QDir(WorkDir()).filePath(QLatin1String(name)); }
};

struct PictureCase {
    const char* name;
    const char* file;
    QSize size;  // empty: the chart's own

    friend void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }
};

class ChartPictureSizeTest : public ChartPictureTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(ChartPictureSizeTest, SavedPictureHasTheSizeAskedFor)
{
    const QSize shown = Pictures().ChartSize();
    const QSize size = GetParam().size.isEmpty() ? shown : GetParam().size;
    ASSERT_FALSE(size.isEmpty());
    const QString path = Path(GetParam().file);
    ASSERT_TRUE(Pictures().Save(path, size));
    if (path.endsWith(QStringLiteral(".svg"))) {
        const QByteArray svg = ReadFile(path);
        QSvgRenderer drawing(svg);
        ASSERT_TRUE(drawing.isValid());
        EXPECT_EQ(drawing.viewBox().size(), size);
        // Both lines' names are in the legend, as text.
        EXPECT_TRUE(svg.contains("3.3 Volts [V]"));
        EXPECT_TRUE(svg.contains("Battery Current [mA]"));
    } else {
        const QImage picture(path, "PNG");
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), size);
        if (size.width() > 1000)
            picture.save(QStringLiteral(QIRE_PICTURE_DIR "/chart_1600x900.png"));  // for people to look at
        // Not a blank picture: the lines and texts are drawn.
        EXPECT_GT(picture.convertToFormat(QImage::Format_Indexed8).colorCount(), 2);
    }
    // The chart on screen is laid out at its own size again.
    EXPECT_EQ(Pictures().ChartSize(), shown);
}

const PictureCase kPictures[] = {
    {"PngAtChartSize", "chart.png", {}},
    {"PngAtChosenSize", "big.png", {1600, 900}},
    {"SvgAtChartSize", "chart.svg", {}},
    {"SvgAtChosenSize", "wide.svg", {1200, 400}},
};

INSTANTIATE_TEST_SUITE_P(Files, ChartPictureSizeTest, testing::ValuesIn(kPictures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChartPictureTest, CopyPutsTheChartOnTheClipboardAtItsSize)
{
    QApplication::clipboard()->clear();
    QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    const QImage copied = QApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), Pictures().ChartSize());
    EXPECT_EQ(copied, Pictures().Picture(Pictures().ChartSize()));
}

TEST_F(ChartPictureTest, TheMenuAsksForNameAndSizeAndAFailedSaveLeavesTheOldFile)
{
    const QString path = Path("chart.png");
    WriteFile(path, "old");
    QSize offered;
    Pictures().SetChoosers([&](QWidget*, const QString&) { return Path("missing/chart.png"); },
                           [&](QWidget*, QSize chart) {
                               offered = chart;
                               return std::optional<QSize>(QSize(320, 200));
                           });
    MessageBoxSeen seen;
    CloseNextMessageBox(seen);
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(offered, Pictures().ChartSize());
    EXPECT_TRUE(seen.seen);
    EXPECT_FALSE(QFile::exists(Path("missing/chart.png")));

    Pictures().SetChoosers([&](QWidget*, const QString&) { return path; },
                           [](QWidget*, QSize) { return std::optional<QSize>(QSize(320, 200)); });
    window->findChild<QAction*>(QStringLiteral("SaveChartPicture"))->trigger();
    EXPECT_EQ(QImage(path, "PNG").size(), QSize(320, 200));
}

}  // namespace
}  // namespace qire::test
