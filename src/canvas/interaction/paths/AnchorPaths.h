#pragma once

#include "document/Annotation.h"
#include "document/VectorSubpath.h"

#include <QPainterPath>
#include <QPointF>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace pictavo {

// Editable anchor outlines of the closed shapes: the walks that turn a path into anchors, the
// conversions of a shape or a text into anchors, and the single-anchor edits. Anchors are in
// the annotation's local (unrotated) frame; every edit ends with start/end on the anchors'
// bounding box. Pure functions of their arguments.
namespace AnchorPaths {

// A shape edited as anchors: more than two shapeAnchors, or any vector subpath.
bool hasCustomAnchors(const Annotation &a);

// One element of a path walk. A quadratic carries its control in c1; a cubic c1 and c2.
struct PathElement {
    enum class Kind { move, line, quad, cubic, close };
    Kind kind = Kind::move;
    QPointF p;
    QPointF c1, c2;
};
// The elements of a Qt path (Qt keeps quadratics as their exact cubics, so none is `quad`).
std::vector<PathElement> elements(const QPainterPath &path);

// The walk that keeps curves as tangents: closed subpaths of at least three anchors, with
// out- and in-tangents (both empty on an all-straight contour). Points within 0.25 on a line,
// or within 0.75 of the last anchor, add none; an end within 1.5 of the start closes.
std::vector<VectorSubpath> anchorSubpaths(const std::vector<PathElement> &path);
// The first contour as anchors with one symmetric tangent each; none below three anchors.
struct AnchorContour {
    std::vector<QPointF> anchors;
    std::vector<QPointF> tangents;
};
std::optional<AnchorContour> anchorContour(const QPainterPath &path);
// The walk that flattens curves into `curveSteps` points each; closed, anchors only.
std::vector<VectorSubpath> flattenedSubpaths(const QPainterPath &path, int curveSteps);

// An anchor copy of a closed shape: its corners, or its drawn outline when it has rounded or
// styled corners; none for another tool or a shape that already has anchors.
std::optional<Annotation> convertShapeToAnchors(const Annotation &a);
// A filled polygon in the text's colour made of its glyph outlines; none for an empty text.
std::optional<Annotation> convertTextToVectorShape(const Annotation &a);

// The flat anchor list as (subpath, k) pairs; subpath -1 for shapeAnchors.
using AnchorRef = std::pair<std::int64_t, std::int64_t>;
std::optional<std::size_t> nearestAnchorFlat(const Annotation &a, QPointF local);
// The stored outgoing tangent, zero when the list does not reach it.
QPointF anchorTangent(const Annotation &a, AnchorRef ref);
// The smooth tangent at flat anchor `flat`: along the neighbours' chord, 0.3 of the shorter
// adjacent side long.
QPointF autoTangentAt(const Annotation &a, std::size_t flat);
// Writes the tangent of flat anchor `flat` (both sides of a subpath anchor that stores in-
// tangents); false, changing nothing, for an index beyond the anchors.
bool setAnchorTangentFlat(Annotation &a, std::size_t flat, QPointF tangent);
// Inserts an anchor at the projection of `local` onto the nearest segment; a curved one gets
// one sixth of its neighbours' chord as tangent. False without custom anchors.
bool insertAnchor(Annotation &a, QPointF local, bool curved);
// Removes flat anchor `flat` (its subpath when two or fewer anchors remain); false with fewer
// than four anchors in all or an index beyond them.
bool deleteAnchor(Annotation &a, std::size_t flat);

} // namespace AnchorPaths
} // namespace pictavo
