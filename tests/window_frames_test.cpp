// View > Frames: the table model against the frame store it reads (values,
// statuses, greyed frames not decoded), the summary rows, sorting, the
// choice of a frame both ways with the navigator, and the copy as
// tab-separated text.
#include "window_fixture.h"

#include "qire/telemetry/value_text.h"
#include "qire/window/frames_model.h"
#include "qire/window/frames_table.h"
#include "qire/window/log_opening.h"
#include "qire/window/telemetry_owner.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <limits>

namespace qire::test {
namespace {

// Five marker lines: decoded frames with different battery voltages
// (channel 3) and currents (channel 8), one garbled, one incomplete.
const QString kPass = QStringLiteral(
    "QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2 HI HI "
    "QIRE 89 CF AD 91 4T 2D 2E A0 50 B4 E2 HI HI "
    "QIRE 89 CF A0 91 10 2D 2E B0 50 B4 E2 HI HI "
    "QIRE 89 CF HI HI "
    "QIRE 89 CF B4 91 20 2D 2E 90 50 B4 E2");
// Counts every marker line of kPass, decoded or not. In the model the summary rows begin at this
// row.
constexpr int kFrames = 5;
// Channel 3 is the battery voltage. It differs in frames 1, 3 and 5, which makes it the column for
// the sorting and summary checks.
constexpr int kBatteryColumn = FramesModel::FirstChannelColumn + 3;

// Starts each test with kPass loaded and the table still hidden. Frames 1, 3 and 5 are decoded,
// frame 2 is garbled by its "4T" and frame 4 is incomplete with two fields.
class FramesTest : public WindowTest {
protected:
    void SetUp() override
    {
        // The base class creates the window, so it must run before the paste, which looks up the
        // paste box in that window.
        WindowTest::SetUp();
        Paste(kPass);
        ASSERT_EQ(state.FrameCount, kFrames);
    }

    FramesTable& Table() const { return window->Frames(); }
    QTableView& View() const { return Table().View(); }
    // The view's own model, with rows in the order shown. After a sort a row no longer follows
    // from the frame number: by rising battery voltage, row 0 is frame 3. Tests that find a row
    // with RowOfFrame use Table().Model() instead.
    QAbstractItemModel& Shown() const { return *View().model(); }
    QString Cell(int row, int column) const { return Shown().index(row, column).data().toString(); }
    // The frame numbers (first column) in the order shown, summary rows as their names.
    QStringList FirstColumn() const
    {
        QStringList texts;
        // The loop takes in the summary rows, so expected lists must end with Minimum, Mean and
        // Maximum.
        for (int row = 0; row < Shown().rowCount(); ++row)
            texts << Cell(row, FramesModel::FrameColumn);
        return texts;
    }
    // Ctrl+T toggles the table, so a second call in the same test would hide it and fail the check
    // below.
    void ShowTable()
    {
        QTest::keyClick(window.get(), Qt::Key_T, Qt::ControlModifier);
        ASSERT_TRUE(Table().isVisible());
    }
    // Works out a channel cell from the stored record, apart from the model, so that the two can
    // be compared. A frame that was not decoded gives an empty text.
    static QString Expected(const FrameRecord& record, int channel)
    {
        if (!record.Decoded())
            return {};
        const double value = record.Value[static_cast<std::size_t>(channel)];
        // Channels 5 and 11 are the status bytes, shown as eight bits: 72 becomes "01001000".
        if (channel == 5 || channel == 11)
            return QString::fromStdString(ByteToBinary(StatusByte(value)));
        // The point is right because SetUp sets the C locale; a test that changes the locale has
        // to build its own text.
        return QString::fromStdString(ValueText(value, "."));
    }
};

TEST_F(FramesTest, CtrlTShowsTheTableAndGivesItTheKeyboard)
{
    EXPECT_FALSE(Table().isVisible());
    ShowTable();
    // The table's window has the view as its focus (an offscreen tool
    // window is never made active itself).
    EXPECT_EQ(Table().focusWidget(), &View());
    // The key now goes to the table's view and not to the main window: the shortcut must close the
    // table from there too.
    QTest::keyClick(&View(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_FALSE(Table().isVisible());
}

TEST_F(FramesTest, EachRowShowsItsRecordOfTheStoreAndNotDecodedRowsAreGreyed)
{
    const FramesModel& model = Table().Model();
    ASSERT_EQ(model.rowCount(), kFrames + FramesModel::SummaryCount);
    for (int n = 1; n <= kFrames; ++n) {
        // Adds the frame number to any failure inside the loop, which would otherwise not tell
        // which row was wrong.
        SCOPED_TRACE(n);
        const FrameRecord& record = state.FrameStore(n);
        const int row = FramesModel::RowOfFrame(n);
        const auto cell = [&](int column) { return model.index(row, column).data().toString(); };
        EXPECT_EQ(cell(FramesModel::FrameColumn), QString::number(n));
        EXPECT_EQ(cell(FramesModel::StatusColumn), QString::fromUtf8(FrameStateWord(record.State)));
        EXPECT_EQ(cell(FramesModel::TextColumn), QString::fromStdString(record.Text));
        for (int c = 0; c < 12; ++c)
            EXPECT_EQ(cell(FramesModel::FirstChannelColumn + c), Expected(record, c)) << "channel " << c;
        // A foreground colour is set only on frames that were not decoded; an invalid value leaves
        // the view's normal colour.
        EXPECT_EQ(model.index(row, kBatteryColumn).data(Qt::ForegroundRole).isValid(), !record.Decoded());
    }
    // Rows count from 0, so row 1 is frame 2 and row 3 is frame 4. These fixed words guard against
    // a mistake that the model and the comparison above might share.
    EXPECT_EQ(model.index(1, FramesModel::StatusColumn).data().toString(), "garbled");
    EXPECT_EQ(model.index(3, FramesModel::StatusColumn).data().toString(), "incomplete");
    EXPECT_EQ(model.index(0, FramesModel::FirstChannelColumn + 5).data().toString(), "01001000");
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(model.headerData(FramesModel::FirstChannelColumn + c, Qt::Horizontal).toString(),
                  QString::fromStdString(ChannelCaption(state.ChannelTable[static_cast<std::size_t>(c)])));
}

TEST_F(FramesTest, PartialRowsAreMarkedAndCountWithTheirKnownValuesOnly)
{
    // Frame 2 lost its 5 Volts field and its satellite status byte.
    Paste(QStringLiteral("QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2 HI HI "
                         "QIRE 89 C? A0 91 ?0 2D 2E B0 50 B4 E2 HI HI QIRE 89 CF"));
    const FramesModel& model = Table().Model();
    // The third marker line stops after two fields. It still has a row, but no part in the
    // summary.
    ASSERT_EQ(model.rowCount(), 3 + FramesModel::SummaryCount);
    const auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
        return model.index(row, column).data(role);
    };
    const int volts5 = FramesModel::FirstChannelColumn + 2;
    const int status = FramesModel::FirstChannelColumn + 5;
    EXPECT_EQ(cell(1, FramesModel::StatusColumn).toString(), "partial");
    EXPECT_EQ(cell(1, FramesModel::StatusColumn, Qt::ToolTipRole).toString(), "partial: 9 of 11 fields");
    EXPECT_EQ(cell(1, volts5).toString(), "?");
    EXPECT_EQ(cell(1, status).toString(), "?");
    // A0 is 160, and 160 times the factor is about 3.865, shown as 3.87. The neighbouring lost
    // field does not affect it.
    EXPECT_EQ(cell(1, kBatteryColumn).toString(), QString::fromStdString(ValueText(0.0241568 * 0xA0, ".")));
    // An unknown value has no sort key, although its cell shows a question mark.
    EXPECT_FALSE(cell(1, volts5, FramesModel::SortRole).isValid());
    // Marked in italics, not greyed; the other rows are neither.
    EXPECT_TRUE(cell(1, kBatteryColumn, Qt::FontRole).value<QFont>().italic());
    EXPECT_FALSE(cell(1, kBatteryColumn, Qt::ForegroundRole).isValid());
    EXPECT_FALSE(cell(0, kBatteryColumn, Qt::FontRole).isValid());
    EXPECT_FALSE(cell(2, kBatteryColumn, Qt::FontRole).isValid());

    // 5 Volts has one known value, the battery voltage two.
    const int summary = 3;
    const QString volts = QString::fromStdString(ValueText(state.FrameStore(1).Value[2], "."));
    // With a single known value, that of frame 1, the minimum, mean and maximum must all be equal
    // to it.
    for (int which : {FramesModel::Minimum, FramesModel::Mean, FramesModel::Maximum})
        EXPECT_EQ(cell(summary + which, volts5).toString(), volts) << which;
    // AD is 173 and A0 is 160, about 4.179 and 3.865, so the mean is about 4.022 and shows as
    // 4.02.
    EXPECT_EQ(cell(summary + FramesModel::Mean, kBatteryColumn).toString(),
              QString::fromStdString(ValueText((0.0241568 * 0xAD + 0.0241568 * 0xA0) / 2, ".")));
    // The two tool tips count different things: a channel cell counts the values known in that
    // channel, here one, while the row's name counts the decoded frames, here two, the partial one
    // included.
    EXPECT_EQ(cell(summary + FramesModel::Mean, volts5, Qt::ToolTipRole).toString(), "Mean over the 1 known value");
    EXPECT_EQ(cell(summary + FramesModel::Mean, FramesModel::FrameColumn, Qt::ToolTipRole).toString(),
              "Mean over the 2 decoded frames");
}

TEST_F(FramesTest, ValuesTakeTheLocaleDecimalSeparator)
{
    // The locale changes after the load and nothing is pasted again, so the cell must take the
    // separator when it is read, not when the frame was stored.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Table().Model().index(0, kBatteryColumn).data().toString(),
              QString::fromStdString(ValueText(state.FrameStore(1).Value[3], ",")));
    EXPECT_TRUE(Table().Model().index(0, kBatteryColumn).data().toString().contains(QLatin1Char(',')));
}

// Works out the summary a second time straight from the store. For the battery the bytes are A0,
// AD and B4, or 160, 173 and 180: their mean is 171, giving 3.87, 4.13 and 4.35.
TEST_F(FramesTest, SummaryRowsHoldMinimumMeanAndMaximumOverTheDecodedFrames)
{
    const FramesModel& model = Table().Model();
    for (int c = 0; c < 12; ++c) {
        SCOPED_TRACE(c);
        // Starting from the two infinities lets the first decoded value replace both, whatever its
        // sign.
        double lowest = std::numeric_limits<double>::infinity();
        double highest = -lowest;
        double sum = 0;
        int decoded = 0;
        for (int n = 1; n <= kFrames; ++n) {
            const FrameRecord& record = state.FrameStore(n);
            if (!record.Decoded())
                continue;
            const double value = record.Value[static_cast<std::size_t>(c)];
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
            sum += value;
            ++decoded;
        }
        // Frames 1, 3 and 5. This also keeps the division for the mean below from dividing by
        // zero.
        ASSERT_EQ(decoded, 3);
        const auto summary = [&](int which) {
            return model.index(kFrames + which, FramesModel::FirstChannelColumn + c).data().toString();
        };
        // A mean of flag bits says nothing, so the summary cells of the two status bytes stay
        // empty.
        const bool statusByte = c == 5 || c == 11;
        const auto text = [&](double value) { return statusByte ? QString() : QString::fromStdString(ValueText(value, ".")); };
        EXPECT_EQ(summary(FramesModel::Minimum), text(lowest));
        EXPECT_EQ(summary(FramesModel::Mean), text(sum / decoded));
        EXPECT_EQ(summary(FramesModel::Maximum), text(highest));
    }
    // The battery's three values differ, so the three rows do too.
    EXPECT_NE(model.index(kFrames, kBatteryColumn).data(), model.index(kFrames + 2, kBatteryColumn).data());
    EXPECT_EQ(model.index(kFrames + FramesModel::Mean, FramesModel::FrameColumn).data().toString(), "Mean");
}

// Describes one sort and the frame numbers expected from the top down. The summary names are left
// out, since the test adds them after every order.
struct SortCase {
    const char* name;
    int column;
    Qt::SortOrder order;
    QStringList firstColumn;

    friend void PrintTo(const SortCase& c, std::ostream* out) { *out << c.name; }
};

class FramesSortTest : public FramesTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(FramesSortTest, SortsFramesAndKeepsTheSummaryBelow)
{
    // By status the words sort as text: garbled (2), incomplete (4), then ok, where the equal rows
    // 1, 3 and 5 keep their frame order.
    View().sortByColumn(GetParam().column, GetParam().order);
    const QStringList summary{"Minimum", "Mean", "Maximum"};
    EXPECT_EQ(FirstColumn(), GetParam().firstColumn + summary);
}

// Battery voltage bytes: frame 1 AD, frame 3 A0, frame 5 B4; frames 2 and 4
// have no value and go last either way.
const SortCase kSorts[] = {
    {"FrameNumberDescending", FramesModel::FrameColumn, Qt::DescendingOrder, {"5", "4", "3", "2", "1"}},
    {"BatteryAscending", kBatteryColumn, Qt::AscendingOrder, {"3", "1", "5", "2", "4"}},
    {"BatteryDescending", kBatteryColumn, Qt::DescendingOrder, {"5", "1", "3", "2", "4"}},
    {"StatusAscending", FramesModel::StatusColumn, Qt::AscendingOrder, {"2", "4", "1", "3", "5"}},
};

// The name of the case ends the test's name, as in
// Columns/FramesSortTest.SortsFramesAndKeepsTheSummaryBelow/BatteryAscending, so each name must be
// unique in kSorts.
INSTANTIATE_TEST_SUITE_P(Columns, FramesSortTest, testing::ValuesIn(kSorts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FramesTest, TheKeyboardSortsByTheCurrentColumnAndTurnsTheOrderRound)
{
    ShowTable();
    // The shortcut sorts by the column of the current cell, so the cell must be chosen first. Row
    // 0 is frame 1 as long as nothing is sorted.
    View().setCurrentIndex(Shown().index(0, kBatteryColumn));
    QTest::keyClick(&View(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    const QStringList summary{"Minimum", "Mean", "Maximum"};
    EXPECT_EQ(FirstColumn(), QStringList({"3", "1", "5", "2", "4"}) + summary);
    // The same keys again on the same column reverse the order. Frames 2 and 4 have no battery
    // value and stay last instead of moving to the top.
    QTest::keyClick(&View(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(FirstColumn(), QStringList({"5", "1", "3", "2", "4"}) + summary);
    // The frame on display stays the current row.
    EXPECT_EQ(Cell(View().currentIndex().row(), FramesModel::FrameColumn), "1");
}

TEST_F(FramesTest, ChoosingARowShowsItsFrameAndTheNavigatorChoosesTheRow)
{
    ShowTable();
    View().sortByColumn(kBatteryColumn, Qt::AscendingOrder);  // rows: 3, 1, 5, 2, 4
    // Keyboard: the first row, then one down.
    QTest::keyClick(&View(), Qt::Key_Home, Qt::ControlModifier);
    // The top row after the sort is frame 3. A result of 1 would mean that the row had been taken
    // for the frame number.
    EXPECT_EQ(window->Owner().CurrentFrame(), 3);
    QTest::keyClick(&View(), Qt::Key_Down);
    EXPECT_EQ(window->Owner().CurrentFrame(), 1);
    EXPECT_EQ(Navigator().value(), 1);
    EXPECT_EQ(Position(), "#1 / 5");
    QTest::keyClick(&View(), Qt::Key_Down);
    EXPECT_EQ(Navigator().value(), 5);
    // Row 2 of the sorted table is frame 5, so the box and the cell must agree on its battery
    // voltage.
    EXPECT_EQ(Box(control::ChannelValue, 3).text(), Cell(2, kBatteryColumn));

    // The navigator moves: the table's current row is that frame's.
    StepNavigator(-2);
    // Two clicks left take the navigator from 5 to 3. It moves by frame number, whatever order the
    // table shows.
    EXPECT_EQ(window->Owner().CurrentFrame(), 3);
    EXPECT_EQ(Cell(View().currentIndex().row(), FramesModel::FrameColumn), "3");
    // Exactly one row is selected: the row chosen before must be let go when the navigator moves
    // the choice.
    EXPECT_EQ(View().selectionModel()->selectedRows(), QModelIndexList{Shown().index(0, 0)});
    // A summary row shows no frame.
    View().setCurrentIndex(Shown().index(kFrames + 1, 0));
    // The current cell is now in the Mean row, and the display keeps the frame it had.
    EXPECT_EQ(window->Owner().CurrentFrame(), 3);
}

TEST_F(FramesTest, TheModelFollowsTheStoreThroughANewLoad)
{
    const FramesModel& model = Table().Model();
    // Fewer frames than before, so the rows left over from kPass must go. Row 1 was garbled and is
    // now a good frame.
    Paste(FrameLine(0x01) + QStringLiteral(" HI HI ") + FrameLine(0x02));
    ASSERT_EQ(model.rowCount(), 2 + FramesModel::SummaryCount);
    EXPECT_EQ(model.index(1, FramesModel::StatusColumn).data().toString(), "ok");
    EXPECT_EQ(model.index(1, FramesModel::FirstChannelColumn + 5).data().toString(), "00000010");
    // Six frames, more than in either earlier load. The added one is frame 6 in row 5, and its
    // status byte 03 shows as 00000011.
    Paste(kPass + QStringLiteral(" HI HI ") + FrameLine(0x03));
    ASSERT_EQ(model.rowCount(), kFrames + 1 + FramesModel::SummaryCount);
    EXPECT_EQ(model.index(1, FramesModel::StatusColumn).data().toString(), "garbled");
    EXPECT_EQ(model.index(kFrames, FramesModel::FirstChannelColumn + 5).data().toString(), "00000011");
}

// A log whose lines begin with their time: the time column shows it (empty
// for a line without one) and sorts by it; pitch, speed and SNR stay
// hidden, as nothing was heard. Text without times hides the column again.
TEST_F(FramesTest, LogLineTimesShowInTheTimeColumn)
{
    const QString log = WorkDir() + QStringLiteral("/timed.log");
    // Three kinds of line: a plain time, no time at all, and a time in brackets with slashes. The
    // last is also the earliest and belongs to a partial frame.
    WriteFile(log, "2026-12-01 10:23:03 DE QX0TLM QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2\n"
                   "DE QX0TLM QIRE 89 CF AE 91 48 2D 2E A0 50 B4 E2\n"
                   "[2026/12/01 10:22:33 UTC] QIRE 89 ?F AF 91 48 2D 2E A0 50 B4 E2\n");
    window->Logs().Open(log);
    // Open returns while the log may still be loading, so the frame count means nothing until the
    // wait is over.
    WaitForLoad();
    ASSERT_EQ(state.FrameCount, 3);
    ShowTable();
    const FramesModel& model = Table().Model();
    const auto cell = [&](int row, int role = Qt::DisplayRole) {
        return model.index(row, FramesModel::TimeColumn).data(role);
    };
    EXPECT_FALSE(View().isColumnHidden(FramesModel::TimeColumn));
    for (int column : {int(FramesModel::PitchColumn), int(FramesModel::WpmColumn), int(FramesModel::SnrColumn)})
        EXPECT_TRUE(View().isColumnHidden(column)) << column;
    EXPECT_EQ(cell(0).toString(), "2026-12-01 10:23:03 UTC");
    EXPECT_EQ(cell(0, Qt::ToolTipRole).toString(), "Logged at 2026-12-01T10:23:03.000Z UTC");
    EXPECT_FALSE(cell(1).isValid());  // unknown: empty
    EXPECT_EQ(cell(2).toString(), "2026-12-01 10:22:33 UTC");  // a partial frame has its time too

    // Sorted by time: the earlier line first, the one without a time last.
    View().sortByColumn(FramesModel::TimeColumn, Qt::AscendingOrder);
    // Only the first three rows are compared, which leaves out the summary. The times are 10:22:33
    // for frame 3 and 10:23:03 for frame 1.
    EXPECT_EQ(FirstColumn().mid(0, 3), (QStringList{"3", "1", "2"}));

    Paste(kPass);
    EXPECT_TRUE(View().isColumnHidden(FramesModel::TimeColumn));
}

TEST_F(FramesTest, CopyPutsTheChosenRowsAsTabSeparatedText)
{
    ShowTable();
    // The first selection clears the row already chosen, the second adds to it. Leaving row 1 out
    // shows that the copy takes the selected rows and not the range between them.
    View().selectionModel()->select(Shown().index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    View().selectionModel()->select(Shown().index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(&View(), Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    // Each line ends with a line feed, so splitting gives one empty piece after the last row.
    ASSERT_EQ(lines.size(), 4); // header, two rows, the empty end
    const QStringList header = lines[0].split(QLatin1Char('\t'));
    // All columns are copied, the hidden ones too: kPass has no times, so the time column is
    // hidden but still has its place in the text.
    ASSERT_EQ(header.size(), FramesModel::ColumnCount);
    EXPECT_EQ(header[kBatteryColumn], "Battery Voltage [V]");
    for (int k = 1; k <= 2; ++k) {
        const int row = k == 1 ? 0 : 2;
        QStringList cells;
        for (int column = 0; column < FramesModel::ColumnCount; ++column)
            cells << Cell(row, column);
        EXPECT_EQ(lines[k], cells.join(QLatin1Char('\t')));
    }
    EXPECT_EQ(lines[2].split(QLatin1Char('\t'))[kBatteryColumn], Expected(state.FrameStore(3), 3));
    EXPECT_EQ(lines[3], QString());
}

}  // namespace
}  // namespace qire::test

namespace qire::test {
namespace {

// The object names of an action and of the menu that holds it, with the keys expected. The
// action's name also ends the test's name.
struct KeyCase {
    const char* action;
    const char* menu;
    const char* keys;

    friend void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.action; }
};

class AnalysisKeysTest : public WindowTest, public ::testing::WithParamInterface<KeyCase> {};

// Every action of the analysis sits in a menu and has its own keys.
TEST_P(AnalysisKeysTest, ActionIsInItsMenuWithItsShortcut)
{
    auto* action = window->findChild<QAction*>(QLatin1String(GetParam().action));
    // A fatal check, because the pointer is used on the next line; a renamed action then fails the
    // test instead of crashing the program.
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcut(), QKeySequence(QLatin1String(GetParam().keys)));
    auto* menu = window->findChild<QMenu*>(QLatin1String(GetParam().menu));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->actions().contains(action));
}

// The key combinations are all different. In "Ctrl++" the second plus is the key itself, and in
// "Ctrl+-" the minus is. A new action of the analysis needs its own row here to be checked.
const KeyCase kKeys[] = {
    {"ViewFrames", "ViewMenu", "Ctrl+T"},
    {"CopyFrames", "ViewMenu", "Ctrl+C"},
    {"SortFrames", "ViewMenu", "Ctrl+Shift+O"},
    {"ExportCsv", "MnuFile", "Ctrl+E"},
    {"SaveChartPicture", "MnuFile", "Ctrl+Shift+S"},
    {"CopyChartPicture", "MnuFile", "Ctrl+Shift+C"},
    {"ChartTakeAllOff", "ChartMenu", "Ctrl+Shift+R"},
    {"ChartZoomIn", "ChartMenu", "Ctrl++"},
    {"ChartZoomOut", "ChartMenu", "Ctrl+-"},
    {"ChartResetZoom", "ChartMenu", "Ctrl+0"},
    {"ChartFocus", "ChartMenu", "Ctrl+Shift+G"},
};

INSTANTIATE_TEST_SUITE_P(Actions, AnalysisKeysTest, testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.action); });

}  // namespace
}  // namespace qire::test
