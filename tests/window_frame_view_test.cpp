// The frame view: values and flags of the shown frame, the navigator and
// position box, the status line, and the report that follows the display.
#include "window_fixture.h"

#include "qire/output/frame_report.h"
#include "qire/test/file_size_limit.h"

#include <QDir>
#include <QGroupBox>
#include <QLocale>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <bitset>


namespace qire::test {
namespace {

using FrameViewTest = WindowTest;

// Gives the low byte as eight binary digits, high bit first, as the status byte boxes show it: 12
// becomes "00001100". The bitset drops whatever lies above bit 7, in step with the status % 256 of
// FrameLine, so a frame number can be passed as it is.
QString Binary(int byte)
{
    return QString::fromStdString(std::bitset<8>(static_cast<unsigned>(byte)).to_string());
}

// The eleven hex fields of the line fill channels 1 to 11 in order. Channel 0 has no field of its
// own and shows 0.00 here.
TEST_F(FrameViewTest, StatusByte72ShowsTheExampleFrameInEveryBox)
{
    Paste(FrameLine(72));  // QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2

    // Channels 5 and 11 show bits instead of a scaled number: 48 is 01001000 and E2 is 11100010.
    // Channel 1 is an example of the scaled ones: 89 is 137 and shows as 3.31.
    EXPECT_EQ(Texts(control::ChannelValue, 12), QStringList({"0.00", "3.31", "5.00", "4.18", "5.25", "01001000", "19.12", "21.06",
                                               "349.16", "-107.82", "-113.20", "11100010"}));
    // The words follow 01001000 from bit 7 down: bit 6 set gives ENABLED, bit 3 set gives
    // DEPLOYED, bit 0 clear gives DIGI OFF. Bit 1 has no word in these boxes; MailboxTest looks
    // for it in a tool tip.
    EXPECT_EQ(Texts(control::SatelliteFlag, 7), QStringList({"FLIGHT", "ENABLED", "DISABLED", "DISABLED", "DEPLOYED", "DISABLED",
                                              "DIGI OFF"}));
    // One word for each bit of E2, 11100010, from bit 7 to bit 0, with ON for a 1.
    EXPECT_EQ(Texts(control::FetFlag, 8), QStringList({"ON", "ON", "ON", "OFF", "OFF", "OFF", "ON", "OFF"}));
    EXPECT_EQ(StatusLine(), QString());

    const QByteArray report = Report();
    EXPECT_TRUE(report.startsWith("DTMF Command       : 0.00 \r\n3.3 Volts          : 3.31 V\r\n"));
    // The literal is split before the C because a hex escape takes in every hex digit after it, so
    // B0C would be read as one value too large for a char. C2 B0 is the degree sign in UTF-8.
    EXPECT_TRUE(report.contains("\r\nTemp Comm Board    : 19.12 \xC2\xB0"
                                "C\r\n"));
    EXPECT_TRUE(report.contains("\r\n- Satellite Status   (01001000) ---  | - FET Status  (11100010) ----------\r\n"));
    EXPECT_TRUE(report.contains("\r\nDigipeater Mode    : DIGI OFF   | CW (430MHz Beacon) : ON       \r\n"));
    // The same count is asked of the partial frames below: an unread value changes the text of its
    // line but must not drop the line.
    EXPECT_EQ(report.count("\r\n"), 22);
}

TEST_F(FrameViewTest, PastedPartialLineShowsItsTenValuesAndQuestionMarks)
{
    // The unread digit is in the second field, so channel 2 alone is unknown.
    Paste("DE QX0TLM QIRE 54 ?3 B1 4F 35 56 80 FE ED 12 9A");

    EXPECT_EQ(state.FrameStore(1).State, FrameState::Partial);
    // An unread field must not shift those after it: B1 is still channel 3 and shows as 4.28.
    EXPECT_EQ(Texts(control::ChannelValue, 12), QStringList({"0.00", "2.03", "?", "4.28", "2.86", "00110101", "98.36",
                                                             "179.53", "1374.85", "17.14", "-148.03", "10011010"}));
    // 35 is 00110101: bits 6 and 3 are clear, giving DISABLED and UNDEPLOYED, while bits 5, 4, 2
    // and 0 are set.
    EXPECT_EQ(Texts(control::SatelliteFlag, 7),
              QStringList({"FLIGHT", "DISABLED", "ENABLED", "ENABLED", "UNDEPLOYED", "ENABLED", "DIGI ON"}));
    EXPECT_EQ(Texts(control::FetFlag, 8), QStringList({"ON", "OFF", "OFF", "ON", "ON", "OFF", "ON", "OFF"}));
    EXPECT_EQ(StatusLine(), "Frame 1 is partial: 10 of 11 fields");

    const QByteArray report = Report();
    EXPECT_EQ(report.count("\r\n"), 22);
    EXPECT_TRUE(report.contains("\r\n5 Volts            : ? V\r\n")) << report.toStdString();
    EXPECT_TRUE(report.contains("\r\nBattery Voltage    : 4.28 V\r\n")) << report.toStdString();
}

TEST_F(FrameViewTest, StatusByteNotReadShowsQuestionMarksForItsWords)
{
    // Each status byte loses one digit only. The digit that was read is not used: the 8 would
    // settle bits 3 to 0, yet all the words of that byte must show as unknown.
    Paste("QIRE 89 CF AD 91 ?8 2D 2E A0 50 B4 ?2");

    EXPECT_EQ(Box(control::ChannelValue, 5).text(), "?");
    EXPECT_EQ(Box(control::ChannelValue, 11).text(), "?");
    EXPECT_EQ(Box(control::ChannelValue, 1).text(), "3.31");
    EXPECT_EQ(Texts(control::SatelliteFlag, 7), QStringList(7, "?"));
    EXPECT_EQ(Texts(control::FetFlag, 8), QStringList(8, "?"));
    EXPECT_EQ(StatusLine(), "Frame 1 is partial: 9 of 11 fields");
    const QByteArray report = Report();
    EXPECT_EQ(report.count("\r\n"), 22);
    // The question mark is padded to the width of a known word, so the bar and the second column
    // stay in place: "DIGI OFF" with three blanks and "?" with ten both take eleven characters.
    EXPECT_TRUE(report.contains("\r\nSatellite Mode     : ?          | APD3.3A            : ?        \r\n"))
        << report.toStdString();
}

TEST_F(FrameViewTest, FirstLoadOf17FramesShowsFrameOneAndChartsChannelOne)
{
    // PassText gives frame n the status byte n, so the text of box 5 tells which frame is on
    // display. The tests below rely on this.
    Paste(PassText(17));

    EXPECT_EQ(state.FrameCount, 17);
    EXPECT_TRUE(Navigator().isEnabled());
    EXPECT_EQ(Navigator().minimum(), 1);
    EXPECT_EQ(Navigator().maximum(), 17);
    EXPECT_EQ(Position(), "#1 / 17");
    EXPECT_EQ(Box(control::ChannelValue, 5).text(), Binary(1));
    EXPECT_EQ(Get<QGroupBox>(control::ChartGroup).title(), "3.3 Volts [V]");
    // Selector 1 was already on: no click, so no box is highlighted.
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(Box(control::ChannelValue, c).palette().color(QPalette::Base), QColor(255, 255, 255)) << c;
}

TEST_F(FrameViewTest, NavigatorAt12ThenALoadOf5ShowsFrame5)
{
    Paste(PassText(17));
    // The first load leaves the navigator at 1, so eleven clicks reach frame 12.
    StepNavigator(11);
    ASSERT_EQ(Position(), "#12 / 17");
    EXPECT_EQ(Box(control::ChannelValue, 5).text(), Binary(12));
    // The report puts both status bytes in parentheses. The FET byte of a FrameLine is E2
    // throughout, so only the satellite status byte can match here.
    EXPECT_TRUE(Report().contains("(" + Binary(12).toLatin1() + ")"));

    // Created after the first load and the steps, so that it records the texts of the second load
    // alone.
    QSignalSpy positions(&Get<QLineEdit>(control::PositionBox), &QLineEdit::textChanged);
    Paste(PassText(5));

    QStringList written;
    for (const QList<QVariant>& change : positions)
        written << change.at(0).toString();
    // The order is part of the check: the new count first appears beside the old position 12, then
    // the navigator is pulled back to its new maximum of 5 and the position follows.
    EXPECT_EQ(written, QStringList({"#12 / 5", "#5 / 5"}));
    EXPECT_EQ(Navigator().value(), 5);
    EXPECT_EQ(Box(control::ChannelValue, 5).text(), Binary(5));
    EXPECT_TRUE(Report().contains("(" + Binary(5).toLatin1() + ")"));
}

// With no frame on display the report holds the header alone, so that a
// reader never takes the last frame shown for the one on display.
TEST_F(FrameViewTest, LoadWithoutFramesThenNavigatorAtZeroShowsNothingAndReportsNoFrame)
{
    Paste(PassText(2));
    // Report() gives empty bytes for a missing file, so with the old one gone, the header found
    // below must have been written by the next load.
    ASSERT_TRUE(QFile::remove("temp.info"));

    Paste("DE QX0TLM HI HI no frame here");
    EXPECT_EQ(state.FrameCount, 0);
    // The load itself leaves the navigator at 1, although there is no frame 1 to show.
    EXPECT_EQ(Position(), "#1 / 0");
    EXPECT_EQ(Report(), QByteArray::fromStdString(ProvisionalReportHeader()));
    ASSERT_TRUE(QFile::remove("temp.info"));

    StepNavigator(-1);
    // Without frames the navigator's range must reach down to 0, or this click would leave it at
    // 1.
    EXPECT_EQ(Navigator().value(), 0);
    EXPECT_EQ(Position(), "#0 / 0");
    // The joined text is empty only if each of the twelve boxes is empty.
    EXPECT_EQ(Texts(control::ChannelValue, 12).join(QString()), QString());
    EXPECT_EQ(Texts(control::SatelliteFlag, 7).join(QString()), QString());
    EXPECT_EQ(Texts(control::FetFlag, 8).join(QString()), QString());
    EXPECT_EQ(Report(), QByteArray::fromStdString(ProvisionalReportHeader()));

    // The next load with frames brings the navigator back to frame 1.
    Paste(PassText(3));
    EXPECT_EQ(Position(), "#1 / 3");
    EXPECT_EQ(Box(control::ChannelValue, 5).text(), Binary(1));
}

// A marker line that cannot be decoded and the message it must give. The test places the line
// second of three, hence "Frame 2" in the messages. The name becomes part of the test's name, so
// it holds letters only.
struct UndecodedCase {
    const char* name;
    const char* line;
    const char* message;

    // googletest finds this overload through the argument's type. Without it a failure would print
    // the raw bytes of the struct, which are pointers and tell nothing.
    friend void PrintTo(const UndecodedCase& c, std::ostream* out) { *out << c.name; }
};

class UndecodedFrameTest : public WindowTest, public ::testing::WithParamInterface<UndecodedCase> {};

TEST_P(UndecodedFrameTest, ShowsEmptyBoxesAndTheReceivedTextInStatusAndReport)
{
    // A good frame on each side shows that the bad one keeps its own number and that its
    // neighbours are still decoded.
    Paste(FrameLine(1) + " HI HI " + GetParam().line + " HI HI " + FrameLine(3));
    ASSERT_EQ(state.FrameCount, 3);

    StepNavigator(1);
    EXPECT_EQ(Position(), "#2 / 3");
    EXPECT_EQ(Texts(control::ChannelValue, 12).join(QString()), QString());
    EXPECT_EQ(Texts(control::SatelliteFlag, 7).join(QString()), QString());
    EXPECT_EQ(Texts(control::FetFlag, 8).join(QString()), QString());
    EXPECT_EQ(StatusLine(), GetParam().message);
    // The message is the whole report, so no value of frame 1 may be left in it.
    EXPECT_EQ(Report(), QByteArray(GetParam().message) + "\r\n");

    StepNavigator(1);
    EXPECT_EQ(StatusLine(), QString());
    EXPECT_EQ(Box(control::ChannelValue, 5).text(), Binary(3));
}

// The first line has ten fields of eleven. The second has a t where a hex digit belongs; a
// question mark there would make the frame partial instead. The messages quote the received text
// in capitals and without its spaces.
const UndecodedCase kUndecodedCases[] = {
    {"Incomplete", "QIRE 89 CF AD 91 48 2D 2E A0 50 B4", "Frame 2 is incomplete: QIRE89CFAD91482D2EA050B4"},
    {"Garbled", "qire 89 cf ad 9t 48 2d 2e a0 50 b4 e2", "Frame 2 is garbled: QIRE89CFAD9T482D2EA050B4E2"},
};
INSTANTIATE_TEST_SUITE_P(Frames, UndecodedFrameTest, ::testing::ValuesIn(kUndecodedCases),
                         [](const ::testing::TestParamInfo<UndecodedCase>& info) { return info.param.name; });

TEST_F(FrameViewTest, MoreThan100FramesKeepsTheFirst100AndSaysSo)
{
    Paste(PassText(130));

    EXPECT_EQ(state.FrameCount, 130);
    // The navigator ends at the last frame kept, while the position box goes on counting all the
    // frames found.
    EXPECT_EQ(Navigator().maximum(), 100);
    EXPECT_EQ(Position(), "#1 / 130");
    EXPECT_EQ(StatusLine(), "130 frames found, the first 100 are kept");

    StepNavigator(99);
    EXPECT_EQ(Position(), "#100 / 130");
    EXPECT_EQ(Box(control::ChannelValue, 5).text(), Binary(100));
    EXPECT_EQ(StatusLine(), "130 frames found, the first 100 are kept");
}

// A large count shows whole in the position box: the box grows to the left
// and the status line ends where it begins; a small one keeps the box's size.
TEST_F(FrameViewTest, PositionBoxShowsLargeCountsWhole)
{
    const auto& status = Get<QLineEdit>(QString(control::StatusLine));
    const auto& position = Get<QLineEdit>(QString(control::PositionBox));
    // A copy taken before any load: geometry() returns a reference to the widget's own rectangle,
    // which changes when the box grows.
    const QRect designed = position.geometry();
    Paste(PassText(2345));
    StepNavigator(99);
    ASSERT_EQ(Position(), "#100 / 2345");
    EXPECT_EQ(position.property("shownText").toString(), Position());
    // The right edge staying put is what makes the box grow to the left.
    EXPECT_EQ(position.geometry().right(), designed.right());
    EXPECT_LT(status.geometry().right(), position.geometry().left());

    // The navigator stood at 100, so this load pulls it to its new maximum and the box reads "#3 /
    // 3", not "#1 / 3".
    Paste(PassText(3));
    EXPECT_EQ(position.property("shownText").toString(), "#3 / 3");
    EXPECT_EQ(position.geometry(), designed);
}

// The status line and the position box are read from their start: a text
// too long is cut at its end, and the whole text is the tool tip. The note
// on the kept frames comes back once a bad frame has been passed.
TEST_F(FrameViewTest, LongTextsShowTheirStartAndTheLoadNoteComesBack)
{
    // Frame 2 is one run of 300 digits, which makes its message too long for the status line. With
    // frame 1 and frames 3 to 130 the count is 130, over the 100 kept, so the load note is due as
    // well.
    QString text = PassText(1) + QStringLiteral("QIRE ") + QString(300, QLatin1Char('5')) + QStringLiteral(" HI HI ");
    for (int n = 3; n <= 130; ++n)
        text += FrameLine(n) + QStringLiteral(" HI HI ");
    Paste(text);
    ASSERT_EQ(state.FrameCount, 130);
    const QString note = "130 frames found, the first 100 are kept";
    const auto& status = Get<QLineEdit>(QString(control::StatusLine));
    const auto& position = Get<QLineEdit>(QString(control::PositionBox));
    EXPECT_EQ(StatusLine(), note);
    EXPECT_EQ(status.property("shownText").toString(), note);

    StepNavigator(1);
    ASSERT_TRUE(StatusLine().startsWith("Frame 2 is incomplete: QIRE555")) << StatusLine().toStdString();
    // The property holds what the box really displays, perhaps cut; text() stays whole.
    const QString shown = status.property("shownText").toString();
    EXPECT_TRUE(shown.startsWith("Frame 2 is incomplete: QIRE555")) << shown.toStdString();
    // 2026 is the ellipsis character, the mark of a text cut at its end.
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LT(status.fontMetrics().horizontalAdvance(shown), status.width());
    EXPECT_EQ(status.toolTip(), StatusLine());

    StepNavigator(1);
    EXPECT_EQ(StatusLine(), note);
    EXPECT_EQ(status.toolTip(), QString()) << "a text that fits needs no tool tip";

    // From frame 3, 97 clicks lead to 100.
    StepNavigator(97);
    ASSERT_EQ(Position(), "#100 / 130");
    EXPECT_TRUE(position.property("shownText").toString().startsWith("#100")) << position.property("shownText").toString().toStdString();
    // Whether the position fits depends on the font in use, so the tool tip is required only when
    // the text was cut.
    if (position.property("shownText").toString() != Position()) {
        EXPECT_EQ(position.toolTip(), Position());
    }
    EXPECT_EQ(StatusLine(), note);
}

TEST_F(FrameViewTest, UnwritableReportLeavesTheWindowWorkingWithTheReasonShown)
{
    // The report is written beside and renamed over "temp.info": a directory
    // of that name makes the rename fail (permissions would not stop root).
    ASSERT_TRUE(QDir().mkdir("temp.info"));

    Paste(PassText(2));

    EXPECT_EQ(Box(control::ChannelValue, 5).text(), Binary(1));
    EXPECT_TRUE(StatusLine().startsWith("Cannot write temp.info: ")) << StatusLine().toStdString();
    StepNavigator(1);
    EXPECT_EQ(Position(), "#2 / 2");
    EXPECT_EQ(Box(control::ChannelValue, 5).text(), Binary(2));
    EXPECT_TRUE(StatusLine().startsWith("Cannot write temp.info: "));

    // With the directory gone, the next step writes the report again, and that success must also
    // take the error off the status line.
    ASSERT_TRUE(QDir().rmdir("temp.info"));
    StepNavigator(-1);
    EXPECT_EQ(StatusLine(), QString());
    EXPECT_TRUE(Report().contains("(" + Binary(1).toLatin1() + ")"));
}

// A report write that fails part way (a full disk; here the file size
// limit, which binds root too) leaves the previous report whole.
TEST_F(FrameViewTest, ReportThatCannotBeWrittenWholeKeepsThePreviousOne)
{
    Paste(PassText(2));
    const QByteArray first = Report();
    ASSERT_TRUE(first.contains("(" + Binary(1).toLatin1() + ")"));

    {
        // The object needs a name to live until the end of the block. An unnamed one would be
        // destroyed on this line, before the step writes the report.
        const FileSizeLimit limit;
        StepNavigator(1);
    }

    EXPECT_EQ(Position(), "#2 / 2");
    EXPECT_EQ(Box(control::ChannelValue, 5).text(), Binary(2));
    // The ending is the system's own text for a write beyond the file size limit.
    EXPECT_EQ(StatusLine(), "Cannot write temp.info: File too large");
    EXPECT_EQ(Report(), first);
    // The working directory is new for each test, so a file left over from the failed write would
    // show up in this list.
    EXPECT_EQ(QDir().entryList(QDir::Files), QStringList{"temp.info"}) << "no temporary file left";
}

// In the status byte bit 0 is the digipeater and bit 1 the mailbox: 0x03 turns both on, 0x02 the
// mailbox alone.
struct MailboxCase {
    const char* name;
    int status;
    const char* digipeater;
    const char* toolTip;

    friend void PrintTo(const MailboxCase& c, std::ostream* out) { *out << c.name; }
};

class MailboxTest : public WindowTest, public ::testing::WithParamInterface<MailboxCase> {};

TEST_P(MailboxTest, DigipeaterBoxCarriesTheMailboxFlagAsToolTip)
{
    Paste(FrameLine(GetParam().status));
    EXPECT_EQ(Box(control::SatelliteFlag, 6).text(), GetParam().digipeater);
    EXPECT_EQ(Box(control::SatelliteFlag, 6).toolTip(), GetParam().toolTip);
    EXPECT_TRUE(Report().contains(QByteArray("Digipeater Mode    : ") + GetParam().digipeater));
    // The mailbox flag belongs to the tool tip only and must stay out of the report.
    EXPECT_FALSE(Report().contains("MAILBOX"));
}

const MailboxCase kMailboxCases[] = {
    {"MailboxOnDigipeaterOff", 0x02, "DIGI OFF", "MAILBOX ON"},
    {"MailboxOnDigipeaterOn", 0x03, "DIGI ON", "MAILBOX ON"},
    {"MailboxOffDigipeaterOn", 0x01, "DIGI ON", ""},
};
INSTANTIATE_TEST_SUITE_P(StatusBytes, MailboxTest, ::testing::ValuesIn(kMailboxCases),
                         [](const ::testing::TestParamInfo<MailboxCase>& info) { return info.param.name; });

struct LocaleCase {
    const char* name;
    QLocale::Language language;
    QLocale::Territory territory;
    const char* volts;

    friend void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.name; }
};

class DecimalSeparatorTest : public WindowTest, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(DecimalSeparatorTest, ValuesUseTheSeparatorOfTheUsersLocale)
{
    // This has to come after SetUp, which sets the C locale, and before the paste that puts the
    // values on display. TearDown sets the C locale again for the next test.
    QLocale::setDefault(QLocale(GetParam().language, GetParam().territory));
    Paste(FrameLine());
    EXPECT_EQ(Box(control::ChannelValue, 1).text(), GetParam().volts);
    // The report takes the same separator as the boxes, so the German case expects "3,31 V" in the
    // file too.
    EXPECT_TRUE(Report().contains(QByteArray("3.3 Volts          : ") + GetParam().volts + " V\r\n"));
}

const LocaleCase kLocaleCases[] = {
    {"EnglishPoint", QLocale::English, QLocale::UnitedStates, "3.31"},
    {"GermanComma", QLocale::German, QLocale::Germany, "3,31"},
};
INSTANTIATE_TEST_SUITE_P(Locales, DecimalSeparatorTest, ::testing::ValuesIn(kLocaleCases),
                         [](const ::testing::TestParamInfo<LocaleCase>& info) { return info.param.name; });

}  // namespace
}  // namespace qire::test
