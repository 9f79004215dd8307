#include "document/shapes/PathHelpers.h"

#include "document/text/CornerPath.h"

#include <algorithm>
#include <vector>

namespace pictavo::PathHelpers {

QPainterPath styledRoundedRect(const QRectF &rect, double radius, std::int64_t style) {
    const QRectF r = rect.normalized();
    const double rr = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    if (style == 1 || rr < 0.01)
        return CornerPath::roundedRect(r, rr);
    return CornerPath::cornerPath(r, {style, style, style, style}, {rr, rr, rr, rr}, 0);
}

double pathSignedArea(const QPainterPath &path) {
    // The on-curve points: move-to and line-to points and the end point of each curve (Qt keeps a
    // curve as one CurveTo element and two CurveToData elements, the last being the end point).
    // Closing a subpath adds a line-to back to its start, which is dropped: the start is in the
    // list already.
    std::vector<QPointF> points;
    const int n = path.elementCount();
    QPointF start;
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const bool lastOfSubpath = i + 1 == n || path.elementAt(i + 1).isMoveTo();
        switch (e.type) {
        case QPainterPath::MoveToElement:
            start = e;
            points.push_back(e);
            break;
        case QPainterPath::LineToElement:
            if (!(lastOfSubpath && QPointF(e) == start))
                points.push_back(e);
            break;
        case QPainterPath::CurveToElement:
            break;
        case QPainterPath::CurveToDataElement:
            if (i + 1 == n || path.elementAt(i + 1).type != QPainterPath::CurveToDataElement)
                points.push_back(e);
            break;
        }
    }
    const std::size_t count = points.size();
    if (count < 3)
        return 0;
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const QPointF a = points[(i + count - 1) % count], b = points[i];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum / 2;
}

} // namespace pictavo::PathHelpers
