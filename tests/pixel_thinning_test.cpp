// Thinning a chart's points per column of pixels: each column keeps its
// lowest and highest point, in x order; empty columns stay empty; points
// outside the range are left out; a range of few points keeps them all.
#include "qire/window/pixel_thinning.h"

#include <gtest/gtest.h>

#include <vector>

namespace qire {
namespace {

struct ThinCase {
    const char* name;
    std::vector<QPointF> points;
    double from;
    double to;
    int columns;
    std::vector<QPointF> expected;
};

const ThinCase kThinCases[] = {
    {"FewPointsAreAllKept", {{0, 1}, {0.1, 5}, {0.2, 3}}, 0, 10, 2, {{0, 1}, {0.1, 5}, {0.2, 3}}},
    {"ColumnKeepsLowAndHighInXOrder",
     {{0, 3}, {1, 9}, {2, 1}, {3, 4}, {4, 6}, {10, 2}, {11, 8}, {12, 5}},
     0, 20, 2,
     {{1, 9}, {2, 1}, {10, 2}, {11, 8}}},
    {"EmptyColumnStaysAGap",
     {{0, 1}, {1, 2}, {2, 3}, {30, 4}, {31, 5}, {32, 6}},
     0, 40, 2,  // columns [0, 20) and [20, 40]: nothing between 3 and 30
     {{0, 1}, {2, 3}, {30, 4}, {32, 6}}},
    {"OutsideTheRangeIsLeftOut",
     {{-5, 100}, {0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {9, -100}},
     0, 4, 1,
     {{3, 0}, {4, 5}}},
    {"FlatColumnGivesOnePoint", {{0, 2}, {1, 2}, {2, 2}, {3, 2}}, 0, 4, 1, {{0, 2}}},
    {"RangeEndBelongsToTheLastColumn",
     {{0, 1}, {1, 7}, {2, 2}, {3, 3}, {4, 9}},
     0, 4, 2,
     {{0, 1}, {1, 7}, {2, 2}, {4, 9}}},
    {"NothingInRange", {{0, 1}, {1, 2}}, 5, 6, 3, {}},
};

class ThinPerColumnCases : public testing::TestWithParam<ThinCase> {};

TEST_P(ThinPerColumnCases, KeepsEachColumnsExtremes)
{
    const ThinCase& c = GetParam();
    const QList<QPointF> thinned = ThinPerColumn(c.points, c.from, c.to, c.columns);
    EXPECT_EQ(std::vector<QPointF>(thinned.begin(), thinned.end()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThinPerColumnCases, testing::ValuesIn(kThinCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ThinPerColumn, ManyPointsGiveAtMostTwoAColumnAndEveryExtreme)
{
    std::vector<QPointF> points;
    for (int k = 0; k < 100000; ++k)
        points.emplace_back(k, (k * 7919) % 1000 + (k == 61234 ? 5000 : 0) - (k == 777 ? 5000 : 0));
    const QList<QPointF> thinned = ThinPerColumn(points, 0, 99999, 800);
    EXPECT_LE(thinned.size(), 1600);
    EXPECT_GE(thinned.size(), 800);  // every column holds points
    EXPECT_TRUE(std::is_sorted(thinned.begin(), thinned.end(),
                               [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }));
    EXPECT_TRUE(thinned.contains(points[61234]));
    EXPECT_TRUE(thinned.contains(points[777]));
}

}  // namespace
}  // namespace qire
