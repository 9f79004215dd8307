#pragma once

#include <cmath>
#include <vector>

namespace pictavo {

// The double-precision point and vector of the polygon kernel. A polygon (contour) is an
// implicitly closed list of them: the last point connects back to the first, which is never
// repeated at the end.
struct Vec2 {
    double x = 0;
    double y = 0;

    friend bool operator==(const Vec2 &, const Vec2 &) = default;

    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator-(Vec2 a) { return {-a.x, -a.y}; }
    friend Vec2 operator*(Vec2 a, double s) { return {a.x * s, a.y * s}; }
    friend Vec2 operator*(double s, Vec2 a) { return {a.x * s, a.y * s}; }
    friend Vec2 operator/(Vec2 a, double s) { return {a.x / s, a.y / s}; }

    double length() const { return std::hypot(x, y); }
    double lengthSquared() const { return x * x + y * y; }
};

inline double dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
inline double cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
inline double distance(Vec2 a, Vec2 b) {
    return (a - b).length();
}

using Polygon = std::vector<Vec2>;
using PolygonSet = std::vector<Polygon>;

} // namespace pictavo
