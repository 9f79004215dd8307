#include "document/transform/StrokePath.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

QPen StrokePath::pen(const QBrush &brush) const {
    QPen p(brush, lineWidth, Qt::SolidLine, cap, join);
    if (!dashes.empty() && lineWidth > 0) {
        QList<qreal> pattern;
        for (double d : dashes)
            pattern.append(d / lineWidth);
        // Qt's dasher never finishes on a NaN or infinite entry: such a pattern paints solid.
        const bool finite =
            std::isfinite(dashPhase / lineWidth) &&
            std::all_of(pattern.begin(), pattern.end(), [](qreal v) { return std::isfinite(v); });
        if (!finite)
            return p;
        p.setDashPattern(pattern);
        p.setDashOffset(dashPhase / lineWidth);
    }
    return p;
}

} // namespace pictavo
