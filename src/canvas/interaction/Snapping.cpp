/*
 * Snapping a dragged box takes three steps: tolerance turns a fixed screen distance into document
 * points, candidates gathers the lines to snap to, and snapMove compares the box's edges and
 * centre with them. None of them keeps state, so the caller hands the first two results to the
 * third.
 */
#include "canvas/interaction/Snapping.h"

#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/state/CanvasDocument.h"
#include "document/transform/DragGeometry.h"

#include <algorithm>

namespace pictavo::Snapping {

double tolerance(double magnification, double contentScale) {
    // Magnification 2 with a content scale of 1.5 gives 6 / 2 / 1.5 = 2 points. The floors keep a
    // zero argument from dividing by zero.
    return 6.0 / std::max(magnification, 0.05) / std::max(contentScale, 0.01);
}

Candidates candidates(const CanvasDocument &document, const std::set<std::int64_t> &excluding) {
    const QSizeF size = document.image().pointSize;
    Candidates c;
    c.xs = {size.width() / 2, 0, size.width()};
    c.ys = {size.height() / 2, 0, size.height()};
    const auto &list = document.annotations();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (excluding.count(std::int64_t(i)) || list[i].tool == Tool::select)
            continue;
        const QRectF b = AnnotationGeometry::annotationBounds(list[i]);
        c.xs.insert(c.xs.end(), {b.left(), b.center().x(), b.right()});
        c.ys.insert(c.ys.end(), {b.top(), b.center().y(), b.bottom()});
    }
    return c;
}

MoveSnap snapMove(const QRectF &rect, const Candidates &c, double tolerance) {
    MoveSnap out;
    // The axes are tried separately, so a box can snap on x alone. An axis without a match keeps
    // delta 0 and no guide.
    if (const auto s = DragGeometry::bestSnap({rect.left(), rect.center().x(), rect.right()}, c.xs,
                                              tolerance)) {
        out.dx = s->delta;
        out.snapV = {s->line};
    }
    if (const auto s = DragGeometry::bestSnap({rect.top(), rect.center().y(), rect.bottom()}, c.ys,
                                              tolerance)) {
        out.dy = s->delta;
        out.snapH = {s->line};
    }
    return out;
}

} // namespace pictavo::Snapping
