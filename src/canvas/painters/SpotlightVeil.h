#pragma once

#include <QPainterPath>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

class QPainter;

namespace pictavo {

struct Annotation;
class CanvasDocument;

// The shared dark veil that every visible spotlight cuts a hole into.
namespace SpotlightVeil {

struct Scope {
    const std::set<std::int64_t> *exportOnlyIndices = nullptr; // only these are drawn
    const Annotation *current = nullptr; // the annotation being dragged out, if any
};

// The spotlights that cut holes, in stacking order, each with its effective opacity (video fades
// applied) in `opacity`.
std::vector<Annotation> spots(const CanvasDocument &doc, const Scope &scope = {});

// One hole's outline in canvas coordinates.
QPainterPath holeCanvasPath(const Annotation &spot, const CanvasDocument &doc);

// Black over `rect` at the largest spot opacity, with every hole cleared; nothing without spots.
void draw(QPainter &p, const QRectF &rect, const CanvasDocument &doc, const Scope &scope = {});

} // namespace SpotlightVeil
} // namespace pictavo
