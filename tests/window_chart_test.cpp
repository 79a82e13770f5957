// Channel selection and the history chart: one selector on across the three
// groups, the chosen value box highlighted, the chart group's caption, and
// one point per frame that holds the channel's value, at its frame number.
#include "window_fixture.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLineSeries>
#include <QRadioButton>
#include <QTest>
#include <QValueAxis>
#include <QAction>

namespace qire::test {
namespace {

class ChartTest : public WindowTest {
protected:
    // A click on the selector, by keyboard.
    void Choose(int channel)
    {
        QTest::keyClick(&Get<QRadioButton>(Numbered(control::Selector, channel)), Qt::Key_Space);
    }

    // The chosen channel's points, over the pieces its line is drawn in.
    QList<QPointF> Points() const { return LinePoints(*Get<QChartView>(control::Chart).chart(), 0); }
    QStringList FrameLabels() const
    {
        auto* axis = qobject_cast<QCategoryAxis*>(Get<QChartView>(control::Chart).chart()->axes(Qt::Horizontal).value(0));
        return axis != nullptr ? axis->categoriesLabels() : QStringList();
    }
    QString Caption() const { return Get<QGroupBox>(control::ChartGroup).title(); }

    // The selectors that are on and the value boxes that are highlighted.
    QList<int> SelectorsOn() const
    {
        QList<int> on;
        for (int c = 0; c < 12; ++c)
            if (Get<QRadioButton>(Numbered(control::Selector, c)).isChecked())
                on << c;
        return on;
    }
    QList<int> Highlighted() const
    {
        QList<int> marked;
        for (int c = 0; c < 12; ++c)
            if (Box(control::ChannelValue, c).palette().color(QPalette::Base) == QColor(255, 255, 192))
                marked << c;
            else
                EXPECT_EQ(Box(control::ChannelValue, c).palette().color(QPalette::Base), QColor(255, 255, 255)) << c;
        return marked;
    }
};

struct ChoiceCase {
    const char* name;
    int channel;
    const char* caption;

    friend void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }
};

class ChannelChoiceTest : public ChartTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ChannelChoiceTest, ChoosingAChannelMarksItAloneAndChartsItPerFrame)
{
    const ChoiceCase& c = GetParam();
    Paste(PassText(5));
    Choose(c.channel);

    EXPECT_EQ(SelectorsOn(), QList<int>({c.channel}));
    EXPECT_EQ(Highlighted(), QList<int>({c.channel}));
    EXPECT_EQ(Caption(), QString::fromUtf8(c.caption));

    QList<QPointF> expected;
    for (int n = 1; n <= 5; ++n)
        expected << QPointF(n, state.FrameStore(n).Value[static_cast<std::size_t>(c.channel)]);
    EXPECT_EQ(Points(), expected);
    EXPECT_EQ(FrameLabels(), QStringList({"1", "2", "3", "4", "5"}));
}

const ChoiceCase kChoiceCases[] = {
    {"DtmfCommandInTelemetryGroup", 0, "DTMF Command"},
    {"SatelliteStatusInItsOwnGroup", 5, "Satellite Status"},
    {"TempCommBoardWithUnit", 6, "Temp Comm Board [\u00B0C]"},
    {"BatteryCurrentWithUnit", 8, "Battery Current [mA]"},
    {"FetStatusInItsOwnGroup", 11, "FET Status"},
};
INSTANTIATE_TEST_SUITE_P(Channels, ChannelChoiceTest, ::testing::ValuesIn(kChoiceCases),
                         [](const ::testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

TEST_F(ChartTest, SatelliteStatusIsPlottedAsTheRawByte)
{
    Paste(PassText(3));
    Choose(5);
    EXPECT_EQ(Points(), QList<QPointF>({{1, 1}, {2, 2}, {3, 3}}));
}

TEST_F(ChartTest, ChoosingBeforeAnyLoadChangesCaptionAndHighlightButNotTheChart)
{
    Choose(6);
    EXPECT_EQ(SelectorsOn(), QList<int>({6}));
    EXPECT_EQ(Highlighted(), QList<int>({6}));
    EXPECT_EQ(Caption(), QString::fromUtf8("Temp Comm Board [\u00B0C]"));
    EXPECT_TRUE(Points().isEmpty());
}

TEST_F(ChartTest, UndecodedFramesAreLeftOutButKeepTheirNumbers)
{
    Paste(FrameLine(1) + " HI HI QIRE 89 CF HI HI " + FrameLine(3) + " HI HI " + FrameLine(4).replace("E2", "EX"));
    ASSERT_EQ(state.FrameCount, 4);
    Choose(5);
    EXPECT_EQ(Points(), QList<QPointF>({{1, 1}, {3, 3}}));
    EXPECT_EQ(FrameLabels(), QStringList({"1", "2", "3", "4"}));
}

TEST_F(ChartTest, PartialFramesGivePointsOfTheirKnownValuesOnly)
{
    // Frame 2 lost its 5 Volts field, frame 3 its satellite status byte.
    Paste(FrameLine(1) + " HI HI " + FrameLine(2).replace("CF", "C?") + " HI HI " + FrameLine(3).replace("03", "?3"));
    ASSERT_EQ(state.FrameStore(2).State, FrameState::Partial);
    ASSERT_EQ(state.FrameStore(3).State, FrameState::Partial);
    Choose(5);
    EXPECT_EQ(Points(), QList<QPointF>({{1, 1}, {2, 2}}));
    Choose(2);
    const double volts = state.FrameStore(1).Value[2];
    EXPECT_EQ(Points(), QList<QPointF>({{1, volts}, {3, volts}}));
    EXPECT_EQ(FrameLabels(), QStringList({"1", "2", "3"}));
}

// A load without frames leaves no point of the one before on the chart.
TEST_F(ChartTest, LoadWithoutFramesReselectsChannelOneAndEmptiesTheChart)
{
    Paste(PassText(3));
    Choose(5);
    ASSERT_EQ(Points().size(), 3);

    EmptyPasteBox();

    EXPECT_EQ(SelectorsOn(), QList<int>({1}));
    EXPECT_EQ(Highlighted(), QList<int>({1}));
    EXPECT_EQ(Caption(), "3.3 Volts [V]");
    EXPECT_TRUE(Points().isEmpty());
    EXPECT_TRUE(FrameLabels().isEmpty());
}

// Zoom by key keeps every value in view (half of the frames, all values);
// a zoom to any range labels its ticks rounded to what their step needs.
TEST_F(ChartTest, ZoomKeepsValuesInViewAndRoundsItsLabels)
{
    Paste(PassText(9));
    Choose(5);
    QChart& chart = *Get<QChartView>(control::Chart).chart();
    auto* values = qobject_cast<QValueAxis*>(chart.axes(Qt::Vertical).value(0));
    ASSERT_NE(values, nullptr);
    const double low = values->min();
    const double high = values->max();
    Get<QAction>(QStringLiteral("ChartZoomIn")).trigger();
    EXPECT_DOUBLE_EQ(values->min(), low);
    EXPECT_DOUBLE_EQ(values->max(), high);
    EXPECT_LT(qobject_cast<QCategoryAxis*>(chart.axes(Qt::Horizontal).value(0))->max(), 9.5);

    Get<QAction>(QStringLiteral("ChartResetZoom")).trigger();
    values->setRange(5.45791, 7.0);  // as a rubber band leaves it
    EXPECT_EQ(values->labelFormat(), "%.2f");
    values->setRange(0, 1000.0 / 3 * 4);
    EXPECT_EQ(values->labelFormat(), "%.0f");
}

// The frame axis labels only the frames in view, few enough that no two
// labels touch, before and after each zoom and for any range a rubber band
// leaves (labels out of view would be drawn piled up at the plot's edge).
TEST_F(ChartTest, FrameLabelsAreTheFramesInViewAndNeverTouch)
{
    Paste(PassText(100));
    ASSERT_EQ(state.FrameCount, 100);
    QChart& chart = *Get<QChartView>(control::Chart).chart();
    auto* frames = qobject_cast<QCategoryAxis*>(chart.axes(Qt::Horizontal).value(0));
    ASSERT_NE(frames, nullptr);
    const QFontMetrics metrics(frames->labelsFont());
    const auto check = [&](const char* view) {
        SCOPED_TRACE(view);
        const QStringList labels = frames->categoriesLabels();
        ASSERT_GE(labels.size(), 2);
        const double pixelsPerFrame = chart.plotArea().width() / (frames->max() - frames->min());
        for (qsizetype k = 0; k < labels.size(); ++k) {
            const double at = frames->endValue(labels[k]);
            EXPECT_EQ(labels[k], QString::number(at));
            EXPECT_GE(at, frames->min()) << labels[k].toStdString();
            EXPECT_LE(at, frames->max()) << labels[k].toStdString();
            if (k > 0) {
                const double gap = (at - frames->endValue(labels[k - 1])) * pixelsPerFrame;
                const double room = (metrics.horizontalAdvance(labels[k]) + metrics.horizontalAdvance(labels[k - 1])) / 2.0;
                EXPECT_GT(gap, room) << labels[k - 1].toStdString() << " and " << labels[k].toStdString();
            }
        }
    };
    check("whole load");
    EXPECT_EQ(FrameLabels().front(), "1");
    EXPECT_EQ(FrameLabels().back(), "100");
    for (const char* zoom : {"zoomed once", "zoomed twice", "zoomed three times"}) {
        Get<QAction>(QStringLiteral("ChartZoomIn")).trigger();
        check(zoom);
    }
    frames->setRange(37.2, 41.6);  // as a rubber band leaves it
    EXPECT_EQ(FrameLabels(), QStringList({"38", "39", "40", "41"}));
    Get<QAction>(QStringLiteral("ChartResetZoom")).trigger();
    check("reset");
    EXPECT_EQ(FrameLabels().back(), "100");
}

TEST_F(ChartTest, NewLoadChartsChannelOneAgain)
{
    Paste(PassText(3));
    Choose(11);
    Paste(PassText(4));
    EXPECT_EQ(SelectorsOn(), QList<int>({1}));
    EXPECT_EQ(Highlighted(), QList<int>({1}));
    EXPECT_EQ(Caption(), "3.3 Volts [V]");
    EXPECT_EQ(Points().size(), 4);
}

}  // namespace
}  // namespace qire::test
