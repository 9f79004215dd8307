/*
 * Validates the selection, then changes a copy of the object and writes it back, adjusting a shape
 * parameter only where its current value falls short, so usable values survive a change of shape.
 */
#include "canvas/interaction/ObjectMaskShape.h"

#include "canvas/state/CanvasDocument.h"

#include <algorithm>
#include <cmath>

namespace pictavo::ObjectMaskShape {

bool setMaskShape(CanvasDocument &doc, std::int64_t shape) {
    if (doc.selection().size() != 1)
        return false;
    const std::int64_t index = *doc.selection().begin();
    if (index < 0 || std::size_t(index) >= doc.annotations().size() ||
        doc.annotations()[std::size_t(index)].tool != Tool::object)
        return false;
    doc.recordUndo();
    Annotation a = doc.annotations()[std::size_t(index)];
    a.maskShape = shape;
    switch (shape) {
    case 1:
        // A 200 x 100 frame with radius 0 gets 12. A 40 x 40 one gets 4.8, still below 8, so it is
        // worked out again next time.
        if (a.cornerRadius < 8) {
            const double w = std::abs(a.end.x() - a.start.x()),
                         h = std::abs(a.end.y() - a.start.y());
            a.cornerRadius = 0.12 * std::min(w, h);
        }
        break;
    case 4:
        if (a.starPoints <= 2)
            a.starPoints = 5;
        // Only raises the ratio; 0.5 stays 0.5.
        a.starInnerRatio = std::max(a.starInnerRatio, 0.35);
        break;
    case 5:
        if (a.polygonSides <= 2)
            a.polygonSides = 6;
        break;
    default:
        break;
    }
    doc.replaceAnnotation(std::size_t(index), std::move(a));
    return true;
}

} // namespace pictavo::ObjectMaskShape
