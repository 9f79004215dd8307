#pragma once

#include "document/Color.h"
#include "foundation/geometry/Vec2.h"

#include <QPainterPath>
#include <QPointF>
#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

namespace pictavo {

struct Annotation;
class BelowSource;
class CanvasDocument;
class FillRasterCache;
struct PaintCall;

// Lines, arrows, leaders and curves: one filled silhouette (body, taper, caps, dashes, jumps
// and heads) from the geometry kernel, an outline ring around it, and debugging marks.
namespace LinePainter {

// The body painter of the lines family.
void drawLines(const PaintCall &call);

// A line's silhouette filled with `paint` (the body colour) at `opacity`; the outline ring is
// drawn first at outlineOpacity alone. `document` and `index` let the line jump earlier lines.
// A solid body comes from `fills` when given.
void drawLineUnified(QPainter &p, const Annotation &a, const Color &paint, double opacity,
                     std::optional<std::int64_t> index, const CanvasDocument *document,
                     BelowSource *imageSources, FillRasterCache *fills = nullptr);

// The leader being placed: its corners so far, then the pointer at `end`.
void drawLeaderInProgress(QPainter &p, const Annotation &a);

// Labelled marks at the line's ends, leader corners or curve controls; a badge when the
// silhouette's union fell back.
void drawDebugLinePoints(QPainter &p, const Annotation &a, bool fellBack);

} // namespace LinePainter
} // namespace pictavo
