#include "document/transform/StrokePath.h"

namespace pictavo {

QPen StrokePath::pen(const QBrush &brush) const {
    QPen p(brush, lineWidth, Qt::SolidLine, cap, join);
    if (!dashes.empty() && lineWidth > 0) {
        QList<qreal> pattern;
        for (double d : dashes)
            pattern.append(d / lineWidth);
        p.setDashPattern(pattern);
        p.setDashOffset(dashPhase / lineWidth);
    }
    return p;
}

} // namespace pictavo
