/*
 * Turns a centre polyline with a half width per point into filled polygons, either as separate
 * pieces or as one closed outline. Both ways offset the points along segment normals, fill the
 * gaps at the joins and add round caps by stepping an angle around the end point. The outline
 * gathers its left and right sides in one pass, then joins them through the end and start shapes.
 * Results are turned counter-clockwise, so overlapping pieces add up under a nonzero winding rule
 * instead of cancelling. No state is kept between calls.
 */
#include "foundation/geometry/Stroke.h"

#include "foundation/geometry/Geo.h"
#include "foundation/geometry/PolyFlatten.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pictavo {

namespace {

constexpr double pi = std::numbers::pi;
// Compared with the cosine of half the turn at a join: 0.92 is about 23 degrees, so turns up to
// about 46 degrees are mitred and sharper ones rounded.
constexpr double mitreLimit = 0.92;

// Steps of a round cap: trunc(w / 2) + base, so thin strokes stay light. A document may carry a
// width of millions of points, so the count stops at maxCapSteps (reached only by half widths
// above 500); a half width that is not a number gets the base count.
constexpr int maxCapSteps = 256;

int capSteps(double w, int base) {
    const double t = std::trunc(w * 0.5);
    if (!(t >= 0))
        return base;
    // Tested while still a double, because converting a value too large for int is undefined.
    if (t >= maxCapSteps - base)
        return maxCapSteps;
    return static_cast<int>(t) + base;
}

// The callers pass differences of two atan2 results, at most 2 pi from zero, so one step is
// enough. NaN fails both comparisons and comes back unchanged.
double wrapPi(double a) {
    while (a > pi)
        a -= 2 * pi;
    while (a < -pi)
        a += 2 * pi;
    return a;
}

double angleOf(Vec2 v) {
    return std::atan2(v.y, v.x);
}

// Left normal of a segment (zero for a segment of length 1e-9 or less) and whether it counts.
struct SegmentNormal {
    Vec2 n;
    bool valid;
};

SegmentNormal segmentNormal(Vec2 a, Vec2 b) {
    const Vec2 d = b - a;
    const double len = d.length();
    if (len <= 1e-9)
        return {{0, 0}, false};
    return {Vec2{-d.y, d.x} / len, true};
}

// A NaN length fails the comparison too and gives the zero vector.
Vec2 unitOrZero(Vec2 d, double minimum) {
    const double len = d.length();
    return len > minimum ? d / len : Vec2{0, 0};
}

// Inner points of the round cap of an outline from A to B around c, turning through f.
void appendRoundCap(Polygon &out, Vec2 c, double w, Vec2 A, Vec2 B, Vec2 f) {
    if (w <= 0.01)
        return;
    const double as = angleOf(A - c);
    double sweep = wrapPi(angleOf(B - c) - as);
    const double ref = wrapPi(angleOf(f) - as);
    // The sign of f's angle, seen from A, picks the way round. With A at 90 degrees, B at -90 and
    // f at 180, ref is +90, so the sweep of -180 becomes +180 and passes f.
    if (ref >= 0) {
        if (sweep < 0)
            sweep += 2 * pi;
    } else if (sweep > 0) {
        sweep -= 2 * pi;
    }
    const int m = capSteps(w, 3);
    // Steps 0 and m are left out because A and B are already the ends of the outline's sides.
    for (int k = 1; k < m; ++k) {
        const double a = as + sweep * k / m;
        out.push_back({c.x + w * std::cos(a), c.y + w * std::sin(a)});
    }
}

} // namespace

Polygon Stroke::ccw(const Polygon &polygon) {
    if (polygon.size() < 3 || Geo::signedArea(polygon) >= 0)
        return polygon;
    return Polygon(polygon.rbegin(), polygon.rend());
}

Polygon Stroke::arcBetween(Vec2 c, Vec2 u, Vec2 v) {
    const double r = u.length();
    if (r <= 0.01)
        return {c + u, c + v};
    const double a0 = angleOf(u);
    const double s = wrapPi(angleOf(v) - a0);
    // A width or a point beyond any double's reach gives no turn to step through: the two ends
    // stand for the arc rather than a step count no integer holds.
    if (!std::isfinite(r) || !std::isfinite(s))
        return {c + u, c + v};
    // A quarter turn gives trunc(1.571 / 0.4) + 1 = 4 steps of about 0.393 radians, hence five
    // points.
    const int m = std::max(static_cast<int>(std::abs(s) / 0.4) + 1, 1);
    Polygon out;
    out.reserve(m + 1);
    for (int i = 0; i <= m; ++i) {
        const double a = a0 + s * i / m;
        out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return out;
}

PolygonSet Stroke::capFan(Vec2 center, double radius, Vec2 normal, Vec2 outward) {
    if (radius <= 0.01)
        return {};
    const double a0 = angleOf(normal);
    // Only the side on which outward lies matters; the turn is exactly half a circle either way.
    const double sense = wrapPi(angleOf(outward) - a0) >= 0 ? pi : -pi;
    const int m = capSteps(radius, 4);
    auto q = [&](int i) {
        const double a = a0 + sense * i / m;
        return Vec2{center.x + radius * std::cos(a), center.y + radius * std::sin(a)};
    };
    PolygonSet out;
    out.reserve(m);
    // With a negative sense the triangles come out clockwise, so each goes through ccw.
    for (int i = 1; i <= m; ++i)
        out.push_back(ccw({center, q(i - 1), q(i)}));
    return out;
}

PolygonSet Stroke::ribbon(const Polygon &P, const std::vector<double> &hw, Cap capStart, Cap capEnd,
                          std::optional<Vec2> startNormal, std::optional<Vec2> endNormal) {
    if (P.empty())
        return {};
    if (P.size() == 1) {
        const double r = std::max(hw.empty() ? 0.0 : hw.front(), 0.01);
        return {PolyFlatten::circle(P[0], r, true)};
    }
    if (hw.size() != P.size())
        return {};
    const std::size_t segs = P.size() - 1;
    std::vector<SegmentNormal> normals(segs);
    for (std::size_t i = 0; i < segs; ++i)
        normals[i] = segmentNormal(P[i], P[i + 1]);

    PolygonSet out;
    for (std::size_t j = 0; j < segs; ++j) {
        // A segment too short to have a normal gives no quadrilateral, and the joins at its ends
        // are left out as well.
        if (!normals[j].valid)
            continue;
        const Vec2 ns = (j == 0 && startNormal) ? *startNormal : normals[j].n;
        const Vec2 ne = (j == segs - 1 && endNormal) ? *endNormal : normals[j].n;
        const double w0 = hw[j], w1 = hw[j + 1];
        out.push_back(
            ccw({P[j] + ns * w0, P[j + 1] + ne * w1, P[j + 1] - ne * w1, P[j] - ns * w0}));
    }
    if (P.size() > 2) {
        for (std::size_t k = 1; k + 1 < P.size(); ++k) {
            if (!normals[k - 1].valid || !normals[k].valid)
                continue;
            const Vec2 n0 = normals[k - 1].n, n1 = normals[k].n;
            const double w = hw[k];
            // One triangle fills the wedge open on the outer side of the turn, the other falls on
            // the inner side where the quadrilaterals overlap. Adding both avoids working out
            // which way the line turns.
            out.push_back(ccw({P[k], P[k] + n0 * w, P[k] + n1 * w}));
            out.push_back(ccw({P[k], P[k] - n0 * w, P[k] - n1 * w}));
        }
    }
    if (capStart == Cap::round && normals.front().valid) {
        const auto fan = capFan(P[0], hw[0], normals.front().n, unitOrZero(P[0] - P[1], 1e-12));
        out.insert(out.end(), fan.begin(), fan.end());
    }
    if (capEnd == Cap::round && normals.back().valid) {
        const std::size_t n = P.size();
        const auto fan =
            capFan(P[n - 1], hw[n - 1], normals.back().n, unitOrZero(P[n - 1] - P[n - 2], 1e-12));
        out.insert(out.end(), fan.begin(), fan.end());
    }
    return out;
}

Polygon Stroke::ribbonOutline(const Polygon &points, const std::vector<double> &halfWidth,
                              Cap capStart, Cap capEnd, const Polygon &endHead,
                              const Polygon &startHead, std::optional<Vec2> endNormal,
                              std::optional<Vec2> startNormal) {
    Polygon P;
    std::vector<double> W;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Measured from the last kept point, so a run of tiny steps cannot slip through, and the
        // first point of a cluster keeps its own half width. Neighbours in P are then at least
        // 1e-6 apart, which gives every segment a usable direction.
        if (!P.empty() && distance(points[i], P.back()) < 1e-6)
            continue;
        P.push_back(points[i]);
        W.push_back(i < halfWidth.size() ? halfWidth[i] : 0.0);
    }
    if (P.empty())
        return {};
    if (P.size() == 1)
        return PolyFlatten::circle(P[0], std::max(W[0], 0.01), true);

    const std::size_t n = P.size();
    std::vector<Vec2> dir(n - 1), nrm(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        dir[i] = unitOrZero(P[i + 1] - P[i], 1e-12);
        nrm[i] = {-dir[i].y, dir[i].x};
    }

    Polygon L, R;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 p = P[i];
        const double w = W[i];
        if (i == 0 || i == n - 1) {
            Vec2 nn = i == 0 ? (startNormal ? *startNormal : nrm.front())
                             : (endNormal ? *endNormal : nrm.back());
            L.push_back(p + nn * w);
            R.push_back(p - nn * w);
            continue;
        }
        const Vec2 n0 = nrm[i - 1], n1 = nrm[i];
        const Vec2 sum = n0 + n1;
        const double M = sum.length();
        // The normals cancel when the line doubles back on itself; there is no bisector to divide
        // out then, and the join is rounded.
        if (M > 1e-6) {
            const Vec2 m = sum / M;
            const double N = dot(n1, m);
            // N is the cosine of half the turn, and 1 / N moves the corner out to where the offset
            // sides meet. A 30 degree turn gives N = 0.966 and a scale of 1.035; a 90 degree turn
            // gives 0.707 and is rounded.
            if (N >= mitreLimit) {
                const double scale = std::min(1 / N, 2.0);
                L.push_back(p + m * (scale * w));
                R.push_back(p - m * (scale * w));
                continue;
            }
        }
        // On a left turn the right side is the outer one and takes the arc, while the inner left
        // side takes both offset points. A right turn swaps the roles.
        if (cross(dir[i - 1], dir[i]) >= 0) {
            L.push_back(p + n0 * w);
            L.push_back(p + n1 * w);
            const Polygon arc = arcBetween(p, -n0 * w, -n1 * w);
            R.insert(R.end(), arc.begin(), arc.end());
        } else {
            const Polygon arc = arcBetween(p, n0 * w, n1 * w);
            L.insert(L.end(), arc.begin(), arc.end());
            R.push_back(p - n0 * w);
            R.push_back(p - n1 * w);
        }
    }

    // The order matters: the end shape must follow the last left point, and the start shape the
    // first right point, since the right side is walked backwards.
    Polygon out = L;
    if (!endHead.empty())
        out.insert(out.end(), endHead.begin(), endHead.end());
    else if (capEnd == Cap::round)
        appendRoundCap(out, P[n - 1], W[n - 1], L.back(), R.back(), dir.back());
    out.insert(out.end(), R.rbegin(), R.rend());
    if (!startHead.empty())
        out.insert(out.end(), startHead.begin(), startHead.end());
    else if (capStart == Cap::round)
        appendRoundCap(out, P[0], W[0], R.front(), L.front(), unitOrZero(P[0] - P[1], 1e-12));
    // For a line along +x the left side runs forward at y = +w and the right side back at -w,
    // which is clockwise, so the outline is reversed here.
    return ccw(out);
}

} // namespace pictavo
