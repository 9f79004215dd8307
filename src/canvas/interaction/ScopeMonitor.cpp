/*
 * Finds room for an enlarged view beside its lens by testing four places in order of preference.
 */
#include "canvas/interaction/ScopeMonitor.h"

#include <algorithm>

namespace pictavo {

QRectF placeScopeMonitorRect(const QRectF &lens, QSizeF documentSize) {
    const QRectF r = lens.normalized();
    const double w = std::max(2 * r.width(), 24.0), h = std::max(2 * r.height(), 24.0);
    const QRectF bounds(QPointF(0, 0), documentSize);
    // For a 100 by 50 lens at (250, 100) on a 400 by 300 document, the right-hand place would end
    // at 574, so the left one, from 26 to 226, is taken.
    const QRectF candidates[] = {
        {r.right() + 24, r.center().y() - h / 2, w, h},
        {r.left() - 24 - w, r.center().y() - h / 2, w, h},
        {r.center().x() - w / 2, r.bottom() + 24, w, h},
        {r.center().x() - w / 2, r.top() - 24 - h, w, h},
    };
    for (const QRectF &c : candidates)
        if (c.left() >= bounds.left() && c.top() >= bounds.top() && c.right() <= bounds.right() &&
            c.bottom() <= bounds.bottom())
            return c;
    return candidates[0];
}

} // namespace pictavo
