#pragma once

#include <QPointF>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "document/Annotation.h"

namespace pictavo {

// Turns a freehand stroke into the shape it resembles: a straight line, rectangle, ellipse or
// circle, or triangle.
struct ShapeRecognizer {
    struct Recognized {
        Annotation annotation; // the stroke with tool, start, end, points (and triangleDir) set
        QString label;         // Japanese source text naming the shape, for LE
    };

    // Nothing for fewer than three points, non-finite points, an open stroke that is not
    // straight, or a closed stroke that encloses nothing (fewer than three corners).
    static std::optional<Recognized> recognizeShape(const Annotation &stroke);

    // The corners of a closed stroke: split at the point farthest from the first, both halves
    // simplified as open polylines. Under four points the points themselves, except that a
    // last point within `epsilon` of the first is the stroke's return to its start, not a
    // corner.
    static std::vector<QPointF> rdpSimplifyClosed(const std::vector<QPointF> &points,
                                                  double epsilon);

    // 0 apex above the centre, 1 below, 2 left, 3 right (y grows downwards); 0 for fewer than
    // three vertices, the first three used otherwise.
    static std::int64_t triangleDirection(const std::vector<QPointF> &vertices, double cx,
                                          double cy);
};

} // namespace pictavo
