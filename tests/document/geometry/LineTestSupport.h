/*
 * Builds annotations and Qt point lists from plain coordinates, leaving tests to set dashes, waves
 * or bend points on the returned object.
 */
#pragma once

#include "document/Annotation.h"
#include "foundation/geometry/Vec2.h"

#include <vector>

namespace pictavo::test {

// A head value of 0 means no head at that end.
inline Annotation lineAnnotation(Tool tool, Vec2 start, Vec2 end, double width = 4,
                                 std::int64_t headStart = 0, std::int64_t headEnd = 0) {
    Annotation a(tool, QPointF(start.x, start.y), QPointF(end.x, end.y), Color::systemRed());
    a.lineWidth = width;
    a.headStart = headStart;
    a.headEnd = headEnd;
    return a;
}

// Keeps order and repeated points; empty input gives an empty list.
inline std::vector<QPointF> qpoints(const std::vector<Vec2> &points) {
    std::vector<QPointF> out;
    for (const Vec2 &p : points)
        out.emplace_back(p.x, p.y);
    return out;
}

} // namespace pictavo::test
