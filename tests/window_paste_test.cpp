// Pasted text: separators become line breaks in the box, every change of
// the box leaves the load of its whole content (decoded from the first line
// it touches), and typing in the box keeps working.
#include "window_fixture.h"

#include "qire/telemetry/load.h"
#include "qire/output/frame_report.h"
#include "qire/window/paste_box.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QTest>

namespace qire::test {
namespace {

using PasteTest = WindowTest;

TEST_F(PasteTest, SeparatorsBecomeLinesAndTheFirstFrameIsReported)
{
    Paste("DE QX0TLM QIRE 00 8A D0 91 86 7F 95 5C 48 12 E0 HI HI QIRE 00 8B D1 90 86 7F 95 5D 48 12 E0 HI HI");

    EXPECT_EQ(PasteBox().toPlainText(),
              "DE QX0TLM QIRE 00 8A D0 91 86 7F 95 5C 48 12 E0 \n QIRE 00 8B D1 90 86 7F 95 5D 48 12 E0 \n");
    EXPECT_EQ(PasteBox().LineCount(), 3u);
    EXPECT_EQ(state.FrameCount, 2);
    EXPECT_TRUE(state.FrameStore(1).Decoded());
    EXPECT_TRUE(state.FrameStore(2).Decoded());
    EXPECT_EQ(state.ReportPath, "temp.info");
    EXPECT_EQ(state.LogPath, "temp.txt");
    EXPECT_EQ(Position(), "#1 / 2");

    const QByteArray report = Report();
    EXPECT_TRUE(report.startsWith("DTMF Command       : 0.00 \r\n"
                                  "3.3 Volts          : 0.00 V\r\n"
                                  "5 Volts            : 3.33 V\r\n"))
        << report.toStdString();
    EXPECT_EQ(report.toStdString(), FrameReportText(state.ChannelTable, state.FrameStore(1), 1, "."));
}

TEST_F(PasteTest, LowerCaseHiHiKeepsBothFramesOnOneIncompleteLine)
{
    const QString text = "QIRE 00 8A D0 91 86 7F 95 5C 48 12 E0 hi hi QIRE 00 8B D1 90 86 7F 95 5D 48 12 E0";
    Paste(text);

    EXPECT_EQ(PasteBox().toPlainText(), text);
    EXPECT_EQ(state.FrameCount, 1);
    EXPECT_FALSE(state.FrameStore(1).Decoded());
    EXPECT_EQ(StatusLine(), "Frame 1 is incomplete: QIRE008AD091867F955C4812E0QIRE008BD190867F955D4812E0");
    EXPECT_EQ(Box(control::ChannelValue, 1).text(), QString());
}

TEST_F(PasteTest, EmptyingTheBoxIsALoadWithoutFrames)
{
    Paste(PassText(3));
    ASSERT_EQ(state.FrameCount, 3);

    EmptyPasteBox();

    // No frame on display: temp.info holds the report's header alone.
    EXPECT_EQ(Report(), QByteArray::fromStdString(ProvisionalReportHeader()));
    EXPECT_EQ(state.FrameCount, 0);
    EXPECT_TRUE(Navigator().isEnabled());
    EXPECT_EQ(Position(), "#1 / 0");
    EXPECT_EQ(Texts(control::ChannelValue, 12).join(QString()), QString());
    EXPECT_EQ(Texts(control::SatelliteFlag, 7).join(QString()), QString());
}

// One undo takes back a paste together with the line breaks that its
// separators became; redo brings both back.
TEST_F(PasteTest, OneUndoTakesBackAPasteAndItsLineBreaks)
{
    QTest::keyClicks(&PasteBox(), "abc");
    const QString pasted = " " + FrameLine(1) + " HI HI " + FrameLine(2) + " HIHI x\n" + FrameLine(3) + " HI HI";
    const QString broken = "abc " + FrameLine(1) + " \n " + FrameLine(2) + " \n x\n" + FrameLine(3) + " \n";
    QApplication::clipboard()->setText(pasted);
    QTest::keyClick(&PasteBox(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(PasteBox().toPlainText(), broken);
    const std::int64_t frames = state.FrameCount;
    ASSERT_GE(frames, 2);

    QTest::keyClick(&PasteBox(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(PasteBox().toPlainText(), "abc");
    EXPECT_EQ(state.FrameCount, 0);

    QTest::keyClick(&PasteBox(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(PasteBox().toPlainText(), broken);
    EXPECT_EQ(state.FrameCount, frames);
}

// Decoded text appended after the user's edit stays when the edit is
// undone. A separator made of the user's "HI" and the decoder's " HI"
// changes the user's text: the history then no longer fits it and is
// dropped, rather than an undo taking back the wrong bytes.
struct DecodedAfterEdit {
    const char* name;
    const char* typed;    // the user's edit, in an empty box
    const char* decoded;  // then appended by the decoder, piece by piece
    bool undoLeft;        // the user's edit can still be undone
};

class DecodedAfterEditTest : public PasteTest, public ::testing::WithParamInterface<DecodedAfterEdit> {};

TEST_P(DecodedAfterEditTest, UndoTakesBackTheEditOnly)
{
    const DecodedAfterEdit& c = GetParam();
    QTest::keyClicks(&PasteBox(), QString::fromUtf8(c.typed));
    for (const QString& piece : QString::fromUtf8(c.decoded).split(QLatin1Char('|')))
        PasteBox().AppendDecoded(piece);
    ASSERT_EQ(state.FrameCount, 1);
    ASSERT_TRUE(state.FrameStore(1).Decoded());
    const QString all = PasteBox().toPlainText();
    ASSERT_FALSE(all.contains(QStringLiteral("HI HI"))) << all.toStdString();
    EXPECT_EQ(PasteBox().IsUndoAvailable(), c.undoLeft);

    QTest::keyClick(&PasteBox(), Qt::Key_Z, Qt::ControlModifier);
    const QString typed = QString::fromUtf8(c.typed);
    EXPECT_EQ(PasteBox().toPlainText(), c.undoLeft ? all.mid(typed.size()) : all);
    EXPECT_EQ(state.FrameCount, 1);
    EXPECT_TRUE(state.FrameStore(1).Decoded());
}

INSTANTIATE_TEST_SUITE_P(
    Edits, DecodedAfterEditTest,
    ::testing::Values(
        DecodedAfterEdit{"EditOnALineBefore", "VVV", "\nDE QX0TLM QIRE 00 8A D0 91 86 7F 95 5C 48 12 E0 HI| HI|\n", true},
        DecodedAfterEdit{"SeparatorAcrossTheEdit", "DE QX0TLM QIRE 00 8A D0 91 86 7F 95 5C 48 12 E0 HI", " HI|\n",
                         false}),
    [](const ::testing::TestParamInfo<DecodedAfterEdit>& info) { return std::string(info.param.name); });

// The undo history is bounded in steps and in the text it holds: undo
// cannot go back to the first of many pastes.
TEST_F(PasteTest, UndoHistoryIsBounded)
{
    for (std::size_t i = 0; i < qire::PasteBox::MaxUndoSteps + 20; ++i)
        Paste(QString::number(i));
    int steps = 0;
    for (; steps < 200 && PasteBox().IsUndoAvailable(); ++steps)
        QTest::keyClick(&PasteBox(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_GE(steps, 1);
    EXPECT_LE(static_cast<std::size_t>(steps), qire::PasteBox::MaxUndoSteps);
    EXPECT_NE(PasteBox().toPlainText(), "") << "the first pastes cannot be undone";

    const auto size = static_cast<qsizetype>(qire::PasteBox::UndoByteBudget / 4 + 1000);
    // Lines of 64 characters: a box holds text in lines.
    for (char letter = 'a'; letter <= 'h'; ++letter)
        Paste((QString(63, QLatin1Char(letter)) + QLatin1Char('\n')).repeated(size / 64));
    int undone = 0;
    for (; undone < 20 && PasteBox().IsUndoAvailable(); ++undone)
        QTest::keyClick(&PasteBox(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_GE(undone, 1) << "the last paste can be undone";
    EXPECT_LE(undone, 4);
    EXPECT_EQ(PasteBox().toPlainText().size(), size / 64 * 64) << "one of the big pastes is still there";
}

// A megabyte pasted at once: every frame is counted, the first 100 kept, and
// the window takes the next input as soon as the decoding has ended.
TEST_F(PasteTest, MegabytePasteIsDecodedAndTheWindowAnswersAgain)
{
    QString text;
    int frames = 0;
    while (text.size() < (1 << 20)) {
        text += "DE QX0TLM ";
        for (int k = 0; k < 4; ++k)
            text += FrameLine(++frames) + " HI HI ";
        text += '\n';
    }
    Paste(text);

    EXPECT_EQ(state.FrameCount, frames);
    EXPECT_EQ(state.KeptFrameCount(), 100);
    EXPECT_EQ(Position(), QStringLiteral("#1 / %1").arg(frames));
    EXPECT_EQ(StatusLine(), QStringLiteral("%1 frames found, the first 100 are kept").arg(frames));
    EXPECT_EQ(Box(control::ChannelValue, 5).text(), "00000001");

    EmptyPasteBox();
    EXPECT_EQ(PasteBox().toPlainText(), "");
    EXPECT_EQ(state.FrameCount, 0);
}

// A line of megabytes is one line of the box: a frame at its end decodes,
// an edit within it decodes the line again, a copy gives it whole, undo and
// redo bring it back; Enter, or a pasted line break, within it ends a line.
TEST_F(PasteTest, ALongLineStaysOneLine)
{
    const int padding = 3 * 1000 * 1000;
    const QString line = QString(padding, QLatin1Char(' ')) + FrameLine(7);
    Paste(line + "\n" + FrameLine(8));
    ASSERT_EQ(PasteBox().LineCount(), 2u);
    auto decoded = [&](std::int64_t frames, int channel5) {
        EXPECT_EQ(state.FrameCount, frames);
        EXPECT_TRUE(state.FrameStore(1).Decoded()) << state.FrameStore(1).Text;
        EXPECT_EQ(Navigator().value(), 1);
        EXPECT_EQ(Box(control::ChannelValue, 5).text(), QString::number(channel5, 2).rightJustified(8, '0'));
    };
    decoded(2, 7);

    // A blank typed within the frame, between two of its bytes.
    const auto within = static_cast<std::size_t>(line.indexOf(QLatin1Char(' '), padding + 20));
    ASSERT_LT(within, static_cast<std::size_t>(line.size()));
    PasteBox().SetCursor(within, within);
    QTest::keyClick(&PasteBox(), Qt::Key_Space);
    decoded(2, 7);
    QTest::keyClick(&PasteBox(), Qt::Key_Backspace);

    QTest::keyClick(&PasteBox(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&PasteBox(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), line + "\n" + FrameLine(8));

    EmptyPasteBox();
    ASSERT_EQ(state.FrameCount, 0);
    QTest::keyClick(&PasteBox(), Qt::Key_Z, Qt::ControlModifier);
    decoded(2, 7);
    QTest::keyClick(&PasteBox(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(state.FrameCount, 0);
    QTest::keyClick(&PasteBox(), Qt::Key_Z, Qt::ControlModifier);
    decoded(2, 7);

    // Enter, or a pasted line break, within the frame ends its line: the
    // frame is cut in two.
    for (const bool pasted : {false, true}) {
        SCOPED_TRACE(pasted ? "pasted line break" : "Enter");
        PasteBox().SetCursor(within, within);
        if (pasted) {
            QApplication::clipboard()->setText(QStringLiteral("\n"));
            QTest::keyClick(&PasteBox(), Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClick(&PasteBox(), Qt::Key_Return);
        }
        EXPECT_EQ(PasteBox().LineCount(), 3u);
        EXPECT_EQ(state.FrameCount, 2);
        EXPECT_FALSE(state.FrameStore(1).Decoded());
        QTest::keyClick(&PasteBox(), Qt::Key_Z, Qt::ControlModifier);
        decoded(2, 7);
    }
}

// The box draws its own rows: a click, a double click and the arrow keys
// land where the text is on screen, also within a line wrapped over rows.
TEST_F(PasteTest, MouseAndKeysFindTheTextOnScreen)
{
    const QString wrapped = QStringLiteral("0123456789 ABCDEF ").repeated(17).left(300);
    Paste("alpha beta\nsecond line\n" + wrapped);
    QWidget* view = PasteBox().viewport();
    const QFontMetrics metrics(PasteBox().font());
    const int margin = 4;
    auto rowY = [&](int row) { return margin + row * metrics.lineSpacing() + metrics.lineSpacing() / 2; };

    // Every character of the wrapped line lies within the view.
    int rightmost = 0;
    for (std::size_t at = PasteBox().ContentBytes() - 300; at < PasteBox().ContentBytes(); ++at)
        rightmost = std::max(rightmost, PasteBox().CharacterRect(at).right());
    EXPECT_LT(rightmost, view->width());

    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(margin + 1, rowY(1)));
    EXPECT_EQ(PasteBox().CursorLine(), 1u);
    EXPECT_EQ(PasteBox().CursorColumn(), 0u);
    // Up to a shorter line and back down keeps the column started from.
    QTest::keyClick(&PasteBox(), Qt::Key_End);
    QTest::keyClick(&PasteBox(), Qt::Key_Up);
    EXPECT_EQ(PasteBox().CursorColumn(), 10u);
    QTest::keyClick(&PasteBox(), Qt::Key_Down);
    EXPECT_EQ(PasteBox().CursorLine(), 1u);
    EXPECT_EQ(PasteBox().CursorColumn(), 11u);

    const int onBeta = margin + metrics.horizontalAdvance(QStringLiteral("alpha be"));
    QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(onBeta, rowY(0)));
    QTest::keyClick(&PasteBox(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "beta");

    // Up from the end of the wrapped line stays in it, one row higher.
    QTest::keyClick(&PasteBox(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&PasteBox(), Qt::Key_Up);
    EXPECT_EQ(PasteBox().CursorLine(), 2u);
    const std::size_t column = PasteBox().CursorColumn();
    EXPECT_LT(column, 300u);
    EXPECT_GT(column, 0u);
    // Shift+End selects to the end of that row only.
    QTest::keyClick(&PasteBox(), Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(&PasteBox(), Qt::Key_C, Qt::ControlModifier);
    const QString rowRest = QApplication::clipboard()->text();
    EXPECT_FALSE(rowRest.isEmpty());
    EXPECT_LT(column + static_cast<std::size_t>(rowRest.size()), 300u);
}

// Screen readers see an editable text, counted in characters (the box
// counts UTF-8 bytes), and can move the cursor, select and edit through it.
TEST_F(PasteTest, AssistiveToolsReadAndEditTheBox)
{
    Paste(QStringLiteral("\u00C4bc\nQIRE 00"));
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(&PasteBox());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->role(), QAccessible::EditableText);
    EXPECT_TRUE(box->state().multiLine);
    QAccessibleTextInterface* text = box->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), 11);
    EXPECT_EQ(text->text(0, 3), QStringLiteral("\u00C4bc"));

    text->setCursorPosition(1);
    EXPECT_EQ(PasteBox().Position(), 2u) << "after the two bytes of the first character";
    EXPECT_EQ(text->cursorPosition(), 1);
    text->setSelection(0, 1, 3);
    int from = 0, to = 0;
    text->selection(0, &from, &to);
    EXPECT_EQ(std::pair(from, to), std::pair(1, 3));

    ASSERT_NE(box->editableTextInterface(), nullptr);
    box->editableTextInterface()->insertText(4, FrameLine(1) + " HI HI ");
    EXPECT_EQ(PasteBox().toPlainText(), QStringLiteral("\u00C4bc\n") + FrameLine(1) + " \n QIRE 00");
    EXPECT_EQ(state.FrameCount, 2);
    EXPECT_TRUE(state.FrameStore(1).Decoded());
}

// Typing in a box that the program rewrites: the cursor must stay where the
// user types, moved only by the line breaks put in before it.
struct TypingCase {
    const char* name;
    const char* pasted;
    int line;    // cursor goes to this line (from 0) ...
    int column;  // ... and this column, with the arrow keys
    char typed;
    const char* boxAfter;
    int lineAfter, columnAfter;  // where the cursor is then
    std::int64_t framesAfter;
    bool secondDecoded;

    friend void PrintTo(const TypingCase& c, std::ostream* out) { *out << c.name; }
};

class TypingTest : public WindowTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(TypingTest, CursorStaysAndTheBoxIsDecodedAgain)
{
    const TypingCase& c = GetParam();
    Paste(c.pasted);
    QTest::keyClick(&PasteBox(), Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < c.line; ++i)
        QTest::keyClick(&PasteBox(), Qt::Key_Down);
    QTest::keyClick(&PasteBox(), Qt::Key_Home);
    for (int i = 0; i < c.column; ++i)
        QTest::keyClick(&PasteBox(), Qt::Key_Right);

    QTest::keyClick(&PasteBox(), c.typed);

    EXPECT_EQ(PasteBox().toPlainText(), c.boxAfter);
    EXPECT_EQ(PasteBox().CursorLine(), static_cast<std::size_t>(c.lineAfter));
    EXPECT_EQ(PasteBox().CursorColumn(), static_cast<std::size_t>(c.columnAfter));
    EXPECT_EQ(state.FrameCount, c.framesAfter);
    EXPECT_EQ(state.FrameStore(2).Decoded(), c.secondDecoded);
}

const TypingCase kTypingCases[] = {
    {"TypingInsideTheSecondFrameSpoilsIt",
     "QIRE 00 8A D0 91 86 7F 95 5C 48 12 E0 HI HI QIRE 00 8B D1 90 86 7F 95 5D 48 12 E0", 1, 9, '7',
     "QIRE 00 8A D0 91 86 7F 95 5C 48 12 E0 \n QIRE 00 78B D1 90 86 7F 95 5D 48 12 E0", 1, 10, 2, false},
    {"TypingTheLastLetterOfASeparatorBreaksTheLineAtTheCursor",
     "QIRE 00 8A D0 91 86 7F 95 5C 48 12 E0 HI HQIRE 00 8B D1 90 86 7F 95 5D 48 12 E0", 0, 42, 'I',
     "QIRE 00 8A D0 91 86 7F 95 5C 48 12 E0 \nQIRE 00 8B D1 90 86 7F 95 5D 48 12 E0", 1, 0, 2, true},
    {"TypingTheMissingDigitAfterASeparatorMendsTheFrame",
     "QIRE 00 8A D0 91 86 7F 95 5C 48 12 E0 HIHI QIRE 00 8B D1 90 86 7F 95 5D 48 12 E", 1, 37, '0',
     "QIRE 00 8A D0 91 86 7F 95 5C 48 12 E0 \n QIRE 00 8B D1 90 86 7F 95 5D 48 12 E0", 1, 38, 2, true},
};

INSTANTIATE_TEST_SUITE_P(Typing, TypingTest, ::testing::ValuesIn(kTypingCases),
                         [](const ::testing::TestParamInfo<TypingCase>& info) { return info.param.name; });

// Edits anywhere in the box, one after another: after each, the window
// holds exactly the load that the whole content gives when decoded afresh,
// though only the lines from the first touched one were decoded again.
TEST_F(PasteTest, EveryEditLeavesTheLoadOfTheWholeContent)
{
    struct Edit {
        const char* name;
        int position;  // -1: the end of the box
        int remove;
        const char* insert;
    };
    const Edit edits[] = {
        {"PasteSixFrames", 0, 0, ""},  // filled below
        {"AppendAFrameSignBySign", -1, 0, "QIRE 89 CF AD 91 07 2D 2E A0 50 B4 E2"},
        {"AppendTheSeparator", -1, 0, " HI HI "},
        {"DamageTheSecondFrame", 60, 3, ""},
        {"MendItAgain", 60, 0, "8A "},
        {"JoinTwoLines", 47, 1, ""},
        {"SeparatorMadeByAnEdit", 10, 0, "HI HI"},
        // A line separator (U+2028, as some readers write) is a line break in the box.
        {"LineSeparatorWithinALine", 70, 0, "\u2028QIRE 01"},
        {"TypedAfterTheLineSeparator", 80, 0, "X"},
        {"DeleteEverythingButTheStart", 20, -1, ""},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        if (std::string_view(edit.name) == "PasteSixFrames") {
            Paste(PassText(6));
        } else if (std::string_view(edit.name).starts_with("Append")) {
            // A live decoder: one character at a time at the end.
            for (const char* c = edit.insert; *c != '\0'; ++c)
                PasteBox().AppendDecoded(QString(QLatin1Char(*c)));
        } else {
            const std::size_t end = PasteBox().ContentBytes();
            const auto from = std::min(static_cast<std::size_t>(edit.position), end);
            PasteBox().ReplaceRange(from, edit.remove < 0 ? end : from + static_cast<std::size_t>(edit.remove),
                                    QString::fromUtf8(edit.insert));
        }
        const QString content = PasteBox().toPlainText();
        EXPECT_FALSE(content.contains("HI HI") || content.contains("HIHI")) << content.toStdString();

        TelemetryState fresh;
        ShowLoadInStore(LoadOfText("", content.toStdString(), TextKind::Pasted), fresh);
        ASSERT_EQ(state.FrameCount, fresh.FrameCount) << content.toStdString();
        for (std::int64_t n = 1; n <= fresh.KeptFrameCount(); ++n) {
            EXPECT_EQ(state.FrameStore(n).State, fresh.FrameStore(n).State) << "frame " << n;
            EXPECT_EQ(state.FrameStore(n).Text, fresh.FrameStore(n).Text) << "frame " << n;
        }
    }
}

}  // namespace
}  // namespace qire::test
