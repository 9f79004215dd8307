/*
 * Gives a text a usable curve when it is switched onto a path, and respaces the points of a free
 * path. Both edits write straight into the annotation and take the text's measurements from the
 * metrics cache.
 */
#include "canvas/interaction/text/TextPaths.h"

#include "canvas/interaction/text/TextMetricsCache.h"
#include "document/Annotation.h"
#include "document/text/TextGlyphOutlines.h"
#include "document/text/TextLineSetting.h"

#include <algorithm>
#include <cmath>

namespace pictavo::TextPaths {

std::array<QPointF, 3> startingHump(QPointF start, double ascender, double width) {
    const double w = width > 1 ? width : 1;
    const double x0 = start.x(), y0 = start.y() + ascender;
    return {QPointF(x0, y0), QPointF(x0 + 0.5 * w, y0 - 0.16 * w), QPointF(x0 + w, y0)};
}

void applyTextPathModeChange(int mode, Annotation &a, TextMetricsCache &metrics) {
    if (a.tool != Tool::text)
        return;
    a.textPathMode = mode;
    if (mode == 0)
        return;
    a.filled = false;
    if (mode == 1) {
        // Two or more existing points survive the switch, so going to straight and back keeps the
        // curve.
        if (a.points.size() > 1)
            return;
        const TextMetrics m = metrics.metrics(a);
        const double w = m.lineWidths.empty() ? m.blockW : m.lineWidths.front();
        const auto hump = startingHump(a.start, TextLineSetting::ascender(m.font), w);
        a.points.assign(hump.begin(), hump.end());
        a.curveTangents.clear();
    } else if (mode == 2) {
        // The negated test also replaces NaN; a bend to the other side, such as -0.5, is kept.
        if (!(std::abs(a.textPathCurvature) >= 0.01))
            a.textPathCurvature = defaultArcCurvature;
    }
}

void resamplePath(int count, Annotation &a, TextMetricsCache &metrics) {
    if (a.tool != Tool::text || a.textPathMode != 1)
        return;
    const TextMetrics m = metrics.metrics(a);
    const auto path = TextGlyphOutlines::textBaselinePath(a, a.start, m);
    if (!path || !(path->total > 1))
        return;
    // The two ends come on top of the count, so n is at least 2 and n - 1 is never zero below;
    // count 3 gives points at 0, 1/4, 1/2, 3/4 and 1 of the length.
    const int n = std::clamp(count, 0, maxPointCount) + 2;
    std::vector<QPointF> points;
    points.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        points.push_back(path->frame(path->total * double(i) / double(n - 1)).p);
    a.points = std::move(points);
    a.curveTangents.clear();
}

} // namespace pictavo::TextPaths
