/*
 * Keeps annotations in place on the canvas while the card beneath them moves. The layout is
 * measured on both sides of the change, the movement of the document anchor becomes a shift in
 * document points, and each annotation is stored again with that shift.
 */
#include "canvas/layout/CardAnchoring.h"

#include "document/Annotation.h"
#include "document/transform/AnnotationTransform.h"

#include <cmath>

namespace pictavo {

std::optional<QPointF> anchoredShift(const LaidOutCard &before, const LaidOutCard &after) {
    const double s0 = before.layout.contentScale;
    if (!(s0 > 0.0001))
        return std::nullopt;
    // With scale 2 and an anchor that goes from x 100 to x 140, the shift is (100 - 140) / 2 = -20
    // document points.
    const QPointF shift = (before.layout.documentAnchor(before.content) -
                           after.layout.documentAnchor(after.content)) /
                          s0;
    if (!std::isfinite(shift.x()) || !std::isfinite(shift.y()))
        return std::nullopt;
    if (std::abs(shift.x()) < 0.0001 && std::abs(shift.y()) < 0.0001)
        return std::nullopt;
    return shift;
}

void keepingAnnotationsAnchored(const std::vector<Annotation> &annotations,
                                const std::function<LaidOutCard()> &readLayout,
                                const std::function<void()> &change,
                                const std::function<void(std::size_t, Annotation &&)> &store) {
    if (annotations.empty()) {
        change();
        return;
    }
    // This has to be read before the change runs, as the old anchor cannot be recovered
    // afterwards.
    const LaidOutCard before = readLayout();
    change();
    const std::optional<QPointF> shift = anchoredShift(before, readLayout());
    if (!shift)
        return;
    // `annotations` may be the very list that `store` writes: take its size once, and read
    // each entry before it is replaced.
    const std::size_t count = annotations.size();
    // The live size is tested too, in case storing an entry shortens the list.
    for (std::size_t i = 0; i < count && i < annotations.size(); ++i)
        store(i, AnnotationTransform::offset(annotations[i], shift->x(), shift->y(), true));
}

} // namespace pictavo
