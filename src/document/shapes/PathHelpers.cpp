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
    const int n = path.elementCount();
    if (n < 3)
        return 0;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element a = path.elementAt(i), b = path.elementAt((i + 1) % n);
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2;
}

} // namespace pictavo::PathHelpers
