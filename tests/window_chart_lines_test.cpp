// Channels added to the chart: one axis per unit (left for the chosen
// channel's, right for a second), two units at most, frames not decoded
// left out, the legend, and zooming with the keyboard.
#include "window_fixture.h"

#include "qire/window/channel_plot.h"
#include "qire/window/chart_channels.h"

#include <QAbstractAxis>
#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QRadioButton>
#include <QLocale>
#include <QTest>
#include <QToolTip>
#include <QValueAxis>

namespace qire::test {
namespace {

class ChartLinesTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Frame 2 garbled: no point of any line at frame 2.
        Paste(FrameLine(1) + QStringLiteral(" HI HI QIRE 89 CF AD 91 4T 2D 2E A0 50 B4 E2 HI HI ") + FrameLine(3) +
              QStringLiteral(" HI HI QIRE 89 CF A0 91 10 2D 2E B0 50 B4 E2"));
        ASSERT_EQ(state.FrameCount, 4);
    }
    QChart& Chart() const { return *Get<QChartView>(control::Chart).chart(); }
    // The first piece of each line (a line breaks where a frame has no
    // value; its pieces share its name).
    QList<QLineSeries*> Lines() const
    {
        QList<QLineSeries*> lines;
        for (QAbstractSeries* series : Chart().series())
            if (lines.isEmpty() || series->name() != lines.back()->name())
                lines << qobject_cast<QLineSeries*>(series);
        return lines;
    }
    // The piece of line `line` that holds frame `n`.
    QLineSeries* PieceWith(int line, int n) const
    {
        const QString name = Lines().value(line) ? Lines().value(line)->name() : QString();
        for (QAbstractSeries* series : Chart().series()) {
            auto* piece = qobject_cast<QLineSeries*>(series);
            if (piece && piece->name() == name)
                for (const QPointF& point : piece->points())
                    if (point.x() == n)
                        return piece;
        }
        return nullptr;
    }
    // The side of the value axis a line is drawn against.
    static Qt::Alignment Side(QLineSeries* line)
    {
        for (QAbstractAxis* axis : line->attachedAxes())
            if (axis->orientation() == Qt::Vertical)
                return axis->alignment();
        return {};
    }
    QList<QPointF> Expected(int channel) const
    {
        QList<QPointF> points;
        for (int n = 1; n <= 4; ++n)
            if (state.FrameStore(n).Decoded())
                points << QPointF(n, state.FrameStore(n).Value[static_cast<std::size_t>(channel)]);
        return points;
    }
    // Ctrl+click on a channel's selector.
    void CtrlClick(int channel)
    {
        QTest::mouseClick(&Get<QRadioButton>(Numbered(control::Selector, channel)), Qt::LeftButton,
                          Qt::ControlModifier);
    }
};

TEST_F(ChartLinesTest, ASecondUnitGetsTheRightAxisAndTheSameUnitSharesTheLeft)
{
    CtrlClick(8);                               // Battery Current, mA
    QTest::keyClick(&Get<QRadioButton>(Numbered(control::Selector, 3)), Qt::Key_Space, Qt::ControlModifier);  // V
    EXPECT_TRUE(Get<QRadioButton>(Numbered(control::Selector, 1)).isChecked());  // the chosen one stays

    const QList<QLineSeries*> lines = Lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0]->name(), "3.3 Volts [V]");
    EXPECT_EQ(lines[1]->name(), "Battery Current [mA]");
    EXPECT_EQ(lines[2]->name(), "Battery Voltage [V]");
    EXPECT_EQ(Side(lines[0]), Qt::AlignLeft);
    EXPECT_EQ(Side(lines[1]), Qt::AlignRight);
    EXPECT_EQ(Side(lines[2]), Qt::AlignLeft);
    EXPECT_EQ(Chart().axes(Qt::Vertical, lines[0]), Chart().axes(Qt::Vertical, lines[2]));
    EXPECT_EQ(Chart().axes(Qt::Vertical, lines[1]).value(0)->titleText(), "mA");
    EXPECT_EQ(LinePoints(Chart(), 1), Expected(8));  // frame 2 left out
    EXPECT_EQ(LinePoints(Chart(), 2), Expected(3));
    // The right axis spans the current's values.
    auto* right = qobject_cast<QValueAxis*>(Chart().axes(Qt::Vertical, lines[1]).value(0));
    ASSERT_NE(right, nullptr);
    for (const QPointF& point : Expected(8)) {
        EXPECT_LE(right->min(), point.y());
        EXPECT_GE(right->max(), point.y());
    }
    EXPECT_TRUE(Chart().legend()->isVisible());
    EXPECT_EQ(Get<QGroupBox>(control::ChartGroup).title(), "3.3 Volts [V], Battery Current [mA], Battery Voltage [V]");

    // Taken off again: one line, no legend, no right axis.
    CtrlClick(8);
    CtrlClick(3);
    ASSERT_EQ(Lines().size(), 1);
    EXPECT_FALSE(Chart().legend()->isVisible());
    EXPECT_FALSE(right->isVisible());
}

// A line is not drawn across a frame without its value (garbled, or partial
// without that field): each run of frames is a piece of its own, in the
// line's colour, and the legend names the line once.
TEST_F(ChartLinesTest, LinesBreakWhereAFrameHasNoValue)
{
    // Frames 1, 3 and 4 whole, frame 5 without its 5 Volts field (channel
    // 2), frame 6 whole again; frame 2 garbled.
    Paste(FrameLine(1) + QStringLiteral(" HI HI QIRE 89 CF AD 91 4T 2D 2E A0 50 B4 E2 HI HI ") + FrameLine(3) +
          QStringLiteral(" HI HI ") + FrameLine(4) + QStringLiteral(" HI HI QIRE 89 ?F AD 91 05 2D 2E A0 50 B4 E2 HI HI ") +
          FrameLine(6));
    ASSERT_EQ(state.FrameStore(5).State, FrameState::Partial);
    QTest::keyClick(&Get<QRadioButton>(Numbered(control::Selector, 2)), Qt::Key_Space);  // 5 Volts chosen
    CtrlClick(8);                                                                       // battery current added
    const auto pieces = [&](const QString& name) {
        QList<QList<QPointF>> found;
        QLineSeries* first = nullptr;
        for (QAbstractSeries* series : Chart().series()) {
            auto* piece = qobject_cast<QLineSeries*>(series);
            if (piece == nullptr || piece->name() != name)
                continue;
            if (first == nullptr)
                first = piece;
            found << piece->points();
            EXPECT_EQ(piece->color(), first->color()) << name.toStdString();
        }
        return found;
    };
    const auto at = [&](int n, int channel) { return QPointF(n, state.FrameStore(n).Value[static_cast<std::size_t>(channel)]); };
    EXPECT_EQ(pieces("5 Volts [V]"), (QList<QList<QPointF>>{{at(1, 2)}, {at(3, 2), at(4, 2)}, {at(6, 2)}}));
    EXPECT_EQ(pieces("Battery Current [mA]"),
              (QList<QList<QPointF>>{{at(1, 8)}, {at(3, 8), at(4, 8), at(5, 8), at(6, 8)}}));
    // The legend names each line once, by its first piece (once laid out).
    const auto named = [&] {
        QStringList names;
        for (QLegendMarker* marker : Chart().legend()->markers())
            if (marker->isVisible())
                names << marker->label();
        return names;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !named().isEmpty(); }, 5000));
    EXPECT_EQ(named(), (QStringList{"5 Volts [V]", "Battery Current [mA]"}));
    ASSERT_EQ(Lines().size(), 2);
    EXPECT_NE(Lines()[0]->color(), Lines()[1]->color());

    // Whole frames again: one piece a line.
    Paste(PassText(3));
    EXPECT_EQ(Chart().series().size(), 2);
}

TEST_F(ChartLinesTest, AThirdUnitIsRefusedWithAWord)
{
    CtrlClick(8);
    CtrlClick(6);  // °C would be the third unit
    EXPECT_EQ(Lines().size(), 2);
    EXPECT_EQ(window->ChartLines().Added(), QList<int>{8});
    EXPECT_TRUE(StatusLine().startsWith("The chart shows two units at most")) << StatusLine().toStdString();
    EXPECT_FALSE(window->findChild<QAction*>("ChartChannel_6")->isChecked());
    EXPECT_TRUE(window->findChild<QAction*>("ChartChannel_8")->isChecked());
}

TEST_F(ChartLinesTest, ChoosingAChannelOfAThirdUnitTakesOffTheAddedOnesThatNoLongerFit)
{
    CtrlClick(8);  // mA
    CtrlClick(2);  // V
    QTest::keyClick(&Get<QRadioButton>(Numbered(control::Selector, 7)), Qt::Key_Space);  // °C chosen
    EXPECT_EQ(window->ChartLines().Added(), QList<int>{8});
    ASSERT_EQ(Lines().size(), 2);
    EXPECT_EQ(LinePoints(Chart(), 0), Expected(7));
    EXPECT_EQ(Side(Lines()[1]), Qt::AlignRight);
    EXPECT_TRUE(StatusLine().contains("5 Volts [V]")) << StatusLine().toStdString();
}

TEST_F(ChartLinesTest, HoveringALineShowsTheNearestFramesValue)
{
    CtrlClick(8);
    QLineSeries* current = PieceWith(1, 4);
    ASSERT_NE(current, nullptr);
    // Between frames 3 and 4, nearer 4: frame 4's own value.
    emit current->hovered(QPointF(3.7, 400), true);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Battery Current [mA]\nFrame 4: %1")
                                    .arg(QLocale().toString(state.FrameStore(4).Value[8], 'g', 12)));
}

// While the mouse rests on a point, the tool tip event that follows (the
// viewport's, as the mouse's comes) leaves the point's own tip up; off the
// point, the chart's general tip shows again.
TEST_F(ChartLinesTest, APointsTipStaysUntilTheMouseLeavesIt)
{
    CtrlClick(8);
    QLineSeries* current = PieceWith(1, 4);
    ASSERT_NE(current, nullptr);
    QChartView& view = Get<QChartView>(control::Chart);
    const QPoint at = view.viewport()->rect().center();
    const auto restingMouse = [&] {
        QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &help);
    };
    emit current->hovered(QPointF(3.7, 400), true);
    const QString pointTip = QToolTip::text();
    ASSERT_TRUE(pointTip.contains(QStringLiteral("Frame 4: "))) << pointTip.toStdString();
    restingMouse();
    EXPECT_EQ(QToolTip::text(), pointTip);
    EXPECT_TRUE(QToolTip::isVisible());

    emit current->hovered(QPointF(3.7, 400), false);
    restingMouse();
    EXPECT_EQ(QToolTip::text(), QStringLiteral("graphical value"));
}

TEST_F(ChartLinesTest, ARubberBandZoomsIn)
{
    QChartView& view = Get<QChartView>(control::Chart);
    const QRectF area = Chart().plotArea();
    const QPoint from = view.mapFromScene(area.topLeft() + QPointF(area.width() / 4, 5));
    const QPoint to = view.mapFromScene(area.topLeft() + QPointF(area.width() * 3 / 4, area.height() - 5));
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view.viewport(), (from + to) / 2);
    QTest::mouseMove(view.viewport(), to);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, to);
    EXPECT_TRUE(Chart().isZoomed());
    QTest::keyClick(window.get(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_FALSE(Chart().isZoomed());
}

TEST_F(ChartLinesTest, TheKeyboardZoomsAndTheResetShowsTheWholeLoad)
{
    CtrlClick(8);
    QTest::keyClick(window.get(), Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    QChartView& view = Get<QChartView>(control::Chart);
    ASSERT_TRUE(view.hasFocus());
    auto* frames = qobject_cast<QValueAxis*>(Chart().axes(Qt::Horizontal).value(0));
    ASSERT_NE(frames, nullptr);
    const double whole = frames->max() - frames->min();
    QTest::keyClick(&view, Qt::Key_Plus);
    EXPECT_TRUE(Chart().isZoomed());
    EXPECT_NEAR(frames->max() - frames->min(), whole / 2, 1e-9);
    QTest::keyClick(&view, Qt::Key_0, Qt::ControlModifier);
    EXPECT_FALSE(Chart().isZoomed());
    EXPECT_NEAR(frames->max() - frames->min(), whole, 1e-9);
}

}  // namespace
}  // namespace qire::test
