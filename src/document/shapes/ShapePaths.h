#pragma once

#include "document/VectorSubpath.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <vector>

namespace pictavo {

struct Annotation;

// Fill and stroke outlines of the shape tools and of freely edited vector shapes. Canvas
// coordinates, y down; `rect` is the annotation's normalised frame. Pure.
namespace ShapePaths {

// Counts stored in a document are bounded so that a hostile value cannot exhaust memory.
inline constexpr std::int64_t maxStarPoints = 1000;
inline constexpr std::int64_t maxPolygonSides = 1000;

// The shape itself.
QPainterPath shapePath(const Annotation &a, const QRectF &rect);
// The stroke centre line, half a line width outside the fill outline.
QPainterPath shapeStrokePath(const Annotation &a, const QRectF &rect, double lineWidth);
// The fill outline of the mask shape (maskShape 1...6), else absent.
std::optional<QPainterPath> maskShapePath(const Annotation &a, const QRectF &rect);
QPainterPath vectorSubpathsPath(const std::vector<VectorSubpath> &subpaths, const QRectF &rect);
QPainterPath shapeAnchorPath(const std::vector<QPointF> &anchors,
                             const std::vector<QPointF> &tangents, const QRectF &rect);
QPainterPath rectCornerPath(const QRectF &rect, const Annotation &a, double grow);
std::vector<QPointF> triangleVertices(const QRectF &rect, std::int64_t dir);
std::vector<QPointF> starVertices(const QRectF &rect, std::int64_t points, double innerRatio);
std::vector<QPointF> regularPolygonVertices(const QRectF &rect, std::int64_t sides);
QPainterPath polyPath(const std::vector<QPointF> &vertices, double round);
QPainterPath heartPath(const QRectF &rect);
// The path's bounds; absent without elements or with a non-finite coordinate.
std::optional<QRectF> safeBounds(const QPainterPath &path);

} // namespace ShapePaths
} // namespace pictavo
