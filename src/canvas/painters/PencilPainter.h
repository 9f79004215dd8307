#pragma once

class QPainter;
class QPainterPath;

namespace pictavo {

struct Annotation;
class BelowSource;
struct PaintCall;

// Freehand strokes: the smoothed centre line's stroke region filled with the stroke paint, and
// an outline ring around it.
namespace PencilPainter {

// The body painter of the pencil family (alpha: the annotation's opacity).
void drawPencil(const PaintCall &call);

// The ring outside the stroke of `base` (the centre line), at outlineOpacity alone: the stroke
// widened by the outline on both sides, with the stroke itself punched out.
void drawPencilOutline(QPainter &p, const Annotation &a, const QPainterPath &base,
                       BelowSource *imageSources = nullptr);

} // namespace PencilPainter
} // namespace pictavo
