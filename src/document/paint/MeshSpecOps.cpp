/*
 * Reduces a mesh's numbers to a cache-key text and, separately, to bounded values for rendering.
 * Both work on the numbers as given: the signature does not bound them first, and bounding returns
 * a changed copy. Neither keeps state.
 */
#include "document/paint/MeshSpecOps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace pictavo {

namespace {

// Truncation toward zero into the 64-bit range, saturating.
std::int64_t truncated(double v) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(v))
        return 0;
    constexpr double limit = 9.2e18; // below 2^63, so the conversion is defined
    if (v >= limit)
        return std::numeric_limits<std::int64_t>::max();
    if (v <= -limit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::trunc(v));
}

std::string T(double v) {
    return std::to_string(truncated(v));
}

// Infinities take the fallback, not the nearer limit: an infinite sharpness becomes 5.5, not 1000.
double bounded(double v, double lo, double hi, double fallback) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

} // namespace

std::string signature(const MeshSpec &m) {
    // Truncation merges near-equal meshes: grain 0.251 and 0.259 both give "g25". Point order
    // counts, so reordered points give another text.
    std::string s;
    s.reserve(64 + m.points.size() * 32);
    s += "s" + T(m.sharpness * 100);
    s += "g" + T(m.grain * 100);
    s += "a" + T(std::round(m.angle)); // halves away from zero
    s += "c" + T(m.scale * 100);
    s += "w" + T(m.swirl * 100);
    s += "x" + T(m.swirlX * 1000);
    s += "y" + T(m.swirlY * 1000);
    for (const auto &p : m.points) {
        s += "|" + T(p.x * 1000) + "," + T(p.y * 1000);
        s += ":" + T(p.r * 255) + "," + T(p.g * 255) + "," + T(p.b * 255);
    }
    return s;
}

MeshSpec renderable(const MeshSpec &m) {
    constexpr double big = 1e6;
    MeshSpec r = m;
    r.sharpness = bounded(m.sharpness, 0, 1000, 5.5);
    r.grain = bounded(m.grain, 0, 1, 0);
    // The remainder keeps its sign: -450 becomes -90.
    r.angle = std::isfinite(m.angle) ? std::fmod(m.angle, 360.0) : 0;
    r.scale = bounded(m.scale, 0.05, big, 1);
    r.swirl = bounded(m.swirl, -big, big, 0);
    r.swirlX = bounded(m.swirlX, -big, big, 0.5);
    r.swirlY = bounded(m.swirlY, -big, big, 0.5);
    for (auto &p : r.points) {
        p.x = bounded(p.x, -big, big, 0);
        p.y = bounded(p.y, -big, big, 0);
        p.r = bounded(p.r, -big, big, 0);
        p.g = bounded(p.g, -big, big, 0);
        p.b = bounded(p.b, -big, big, 0);
    }
    return r;
}

} // namespace pictavo
