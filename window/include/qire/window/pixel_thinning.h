// A chart of 100,000 points cannot be drawn point by point in time: of the
// points in the visible range, each column of pixels keeps only its lowest
// and its highest. What the eye sees is the same (every extreme is there,
// a column without a point stays empty), and the chart draws at most two
// points a column. Thinned again whenever the range or the width changes.
#pragma once

#include <QList>
#include <QPointF>

#include <span>

namespace qire {

// `points` sorted by x. Of those with x in [from, to], the lowest and the
// highest of each of `columns` equal columns, in x order (one point when a
// column holds only one, or its lowest is its highest). When the range
// holds no more than two points a column, all of them.
QList<QPointF> ThinPerColumn(std::span<const QPointF> points, double from, double to, int columns);

}  // namespace qire
