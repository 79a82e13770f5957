/*
 * Reduces a series of points, which must be sorted by x, to the lowest and highest of each column,
 * so that peaks survive when it is drawn. The range is cut out by binary search, and one pass then
 * gathers a column's extremes and writes them when the next column begins.
 */
#include "qire/window/pixel_thinning.h"

#include <algorithm>
#include <cmath>

namespace qire {

QList<QPointF> ThinPerColumn(std::span<const QPointF> points, double from, double to, int columns)
{
    const auto byX = [](const QPointF& p, double x) { return p.x() < x; };
    const auto first = std::lower_bound(points.begin(), points.end(), from, byX);
    const auto last = std::upper_bound(first, points.end(), to, [](double x, const QPointF& p) { return x < p.x(); });
    const auto inRange = static_cast<qsizetype>(last - first);
    // Few enough points are returned as they are. The test of the range also keeps the division
    // below from a zero width.
    if (columns < 1 || !(to > from) || inRange <= 2 * static_cast<qsizetype>(columns))
        return QList<QPointF>(first, last);
    QList<QPointF> thinned;
    thinned.reserve(2 * columns);
    const double perColumn = columns / (to - from);
    auto low = first;
    auto high = first;
    int column = -1;
    const auto flush = [&] {
        if (column < 0)
            return;
        // In x order, so that the series stays sorted.
        const auto a = std::min(low, high);
        const auto b = std::max(low, high);
        thinned.append(*a);
        if (b != a)
            thinned.append(*b);
    };
    for (auto p = first; p != last; ++p) {
        // A point at `to` itself belongs to the last column: for 0 to 10 in 5 columns, x = 10
        // gives 5, cut to 4.
        const int at = std::min(columns - 1, static_cast<int>(std::floor((p->x() - from) * perColumn)));
        if (at != column) {
            flush();
            column = at;
            low = high = p;
            continue;
        }
        if (p->y() < low->y())
            low = p;
        if (p->y() > high->y())
            high = p;
    }
    // No later point closes the last column, so it is written here.
    flush();
    return thinned;
}

}  // namespace qire
