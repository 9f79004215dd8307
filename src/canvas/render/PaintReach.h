#pragma once

#include <QRectF>
#include <optional>

namespace pictavo {

struct Annotation;

// The document rectangle an annotation can put pixels into when drawn: its bounds grown for
// strokes, outlines, heads and tilt, united with the area its shadow layers cover. Nothing when
// the drawing is not bounded by its own box (a turned body, a spotlight dimming the whole
// canvas, the crop, blur and magnifier tools that show what lies elsewhere). Generous on purpose:
// passes use it to skip work that cannot reach a region and to size layers, never to clip.
namespace PaintReach {

std::optional<QRectF> of(const Annotation &a);
// The box-bound part of `of`: the grown bounds and shadow area, whether or not the body turns.
QRectF ownArea(const Annotation &a);

} // namespace PaintReach
} // namespace pictavo
