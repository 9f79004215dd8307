#include "foundation/geometry/BoundingBox.h"

#include <algorithm>
#include <limits>

namespace pictavo {

namespace {

// Grows over the points given one by one; std::min and std::max keep the running value when
// the new one is not a number.
class Extent {
public:
    void add(double x, double y) {
        b_.minX = std::min(b_.minX, x);
        b_.minY = std::min(b_.minY, y);
        b_.maxX = std::max(b_.maxX, x);
        b_.maxY = std::max(b_.maxY, y);
    }
    std::optional<BoundingBox> box() const {
        if (!(b_.minX <= b_.maxX && b_.minY <= b_.maxY))
            return std::nullopt;
        return b_;
    }

private:
    static constexpr double inf = std::numeric_limits<double>::infinity();
    BoundingBox b_{inf, inf, -inf, -inf};
};

} // namespace

std::optional<BoundingBox> BoundingBox::of(std::span<const QPointF> points) {
    Extent e;
    for (const QPointF &p : points)
        e.add(p.x(), p.y());
    return e.box();
}

std::optional<BoundingBox> BoundingBox::of(std::span<const Vec2> points) {
    Extent e;
    for (const Vec2 &v : points)
        e.add(v.x, v.y);
    return e.box();
}

std::optional<BoundingBox> BoundingBox::of(const PolygonSet &contours) {
    Extent e;
    for (const Polygon &c : contours)
        for (const Vec2 &v : c)
            e.add(v.x, v.y);
    return e.box();
}

} // namespace pictavo
