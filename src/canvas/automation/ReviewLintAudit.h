#pragma once

#include "foundation/geometry/Vec2.h"

#include <QImage>
#include <QRect>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace pictavo {

class CanvasDocument;

// The review operations besides the lint pass: the audit of line outlines, the clearing of the
// canvas that can keep footage, and the face and subject boxes of the base photo.
namespace ReviewLint {

// Face and foreground detection, installed by the media services; both empty until then.
struct BackgroundRemovalHook {
    // Face rectangles in pixels, top-left origin, largest first.
    std::function<std::vector<QRect>(const QImage &)> faceRects;
    // The picture with everything but the foreground subject transparent; none on failure.
    std::function<std::optional<QImage>(const QImage &)> removeBackground;
};
BackgroundRemovalHook &backgroundRemoval();

// One record per line annotation (arrow, line, leader, curve) that is not dashed or dotted:
// self-crossings of its filled outline, outer pieces, smallest piece, neck gap and its style.
nlohmann::json debugAudit(const CanvasDocument &document);
// The number of crossing edge pairs among the polygons' edges (0 from 3000 edges on).
int selfCrossings(const PolygonSet &polygons);
// Removes every annotation, or all but the footage clips, as one undo step.
nlohmann::json debugClearAll(CanvasDocument &document, bool keepFootage);
// The face boxes in document points through `hook`.
nlohmann::json debugFaceRect(const CanvasDocument &document, const BackgroundRemovalHook &hook);
// The subject's box in document points through `hook`; y counts from the top.
nlohmann::json debugSubjectRect(const CanvasDocument &document, const BackgroundRemovalHook &hook);

} // namespace ReviewLint
} // namespace pictavo
