#pragma once

#include <QPainterPath>
#include <QPen>
#include <vector>

namespace pictavo {

// A path together with the stroke attributes it is drawn with: Qt keeps those on the pen, not
// on the path. Dash lengths and phase are absolute lengths in points.
struct StrokePath {
    QPainterPath path;
    bool hasStrokeAttributes = false; // false for a filled dot: nothing to stroke
    double lineWidth = 1;
    Qt::PenCapStyle cap = Qt::FlatCap;
    Qt::PenJoinStyle join = Qt::RoundJoin;
    std::vector<double> dashes; // on, off, ... ; empty = solid
    double dashPhase = 0;

    // A pen with these attributes; dash lengths are converted into Qt's units of the pen width.
    QPen pen(const QBrush &brush) const;
};

} // namespace pictavo
