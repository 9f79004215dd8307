#include "canvas/render/PaintReach.h"

#include "canvas/painters/ObjectShadows.h"
#include "canvas/painters/ObjectSilhouette.h"
#include "document/Annotation.h"

#include <cmath>

namespace pictavo::PaintReach {

QRectF ownArea(const Annotation &a) {
    QRectF reach = ObjectSilhouette::bodyReach(a);
    // A shape's stroke runs along its box grown by half the width, so it reaches a whole width
    // beyond the box, where the body's reach counts half: a stroke wider than the slack left
    // pixels outside, which a partial repaint then never drew again.
    if (ToolInfo::isShape(a.tool) && std::isfinite(a.lineWidth) && a.lineWidth > 0) {
        const double h = a.lineWidth / 2;
        reach.adjust(-h, -h, h, h);
    }
    const std::vector<ShadowSpec> specs = ObjectShadows::resolved(a);
    if (!specs.empty())
        reach |= ObjectSilhouette::area(a, ObjectShadows::pad(a, specs));
    return reach;
}

std::optional<QRectF> of(const Annotation &a) {
    if (a.rotation != 0 || a.flipH || a.flipV || a.yaw != 0 || a.pitch != 0)
        return std::nullopt;
    switch (a.tool) {
    case Tool::crop:
    case Tool::blur:
    case Tool::magnifier:
    case Tool::spotlight:
        return std::nullopt;
    default:
        break;
    }
    const QRectF reach = ownArea(a);
    if (!std::isfinite(reach.x()) || !std::isfinite(reach.y()) || !std::isfinite(reach.width()) ||
        !std::isfinite(reach.height()))
        return std::nullopt;
    return reach;
}

} // namespace pictavo::PaintReach
