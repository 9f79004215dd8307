/*
 * Provides stateless colour, outline, pixel strip and font weight calculations for drawing frames.
 * The outline functions pass around plain point lists without a repeated closing point, so the
 * last point joins the first. Their winding can differ, which is why grownConvex works it out from
 * the points it receives.
 */
#include "canvas/layout/FrameHelpers.h"

#include "document/text/FontWeightScale.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pictavo::FrameHelpers {

bool frameColorIsLight(const Color &c) {
    return 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue > 0.5;
}

Color frameTint(const Color &c, double k) {
    const auto tint = [k](double x) { return x + k * (1 - x); };
    return Color::rgba(tint(c.red), tint(c.green), tint(c.blue), 1);
}

Color frameShade(const Color &c, double k) {
    const auto shade = [k](double x) { return std::min(1.0, k * x); };
    return Color::rgba(shade(c.red), shade(c.green), shade(c.blue), 1);
}

std::vector<QPointF> roundedRectOutline(double w, double d, double r) {
    double rr = std::min(std::min(w, d) * 0.5, r);
    // The negated test turns a NaN as well as a negative radius into 0, which then takes the
    // four-corner path.
    if (!(rr > 0))
        rr = 0;
    if (rr < 0.5)
        return {QPointF(0, 0), QPointF(w, 0), QPointF(w, d), QPointF(0, d)};
    constexpr double pi = std::numbers::pi;
    struct Arc {
        QPointF centre;
        double start, end;
    };
    // With y downward, growing angles run clockwise: the first arc goes from (0, rr) to (rr, 0),
    // and the others follow round the rectangle.
    const Arc arcs[] = {{{rr, rr}, pi, 1.5 * pi},
                        {{w - rr, rr}, 1.5 * pi, 2 * pi},
                        {{w - rr, d - rr}, 0, 0.5 * pi},
                        {{rr, d - rr}, 0.5 * pi, pi}};
    std::vector<QPointF> out;
    out.reserve(68);
    for (const Arc &a : arcs)
        for (int j = 0; j <= 16; ++j) {
            // 0.0625 is 1/16, so j = 0 and j = 16 land on the arc's two ends. The straight sides
            // need no points of their own.
            const double t = a.start + (a.end - a.start) * j * 0.0625;
            out.emplace_back(a.centre.x() + rr * std::cos(t), a.centre.y() + rr * std::sin(t));
        }
    // After this the outline runs counter-clockwise on screen, unlike the four-corner result
    // above.
    std::reverse(out.begin(), out.end());
    return out;
}

std::vector<QPointF> convexHull(const std::vector<QPointF> &input) {
    if (input.size() < 3)
        return input;
    std::vector<QPointF> p;
    p.reserve(input.size());
    // Filtered before sorting, because a NaN would break the ordering the sort depends on.
    for (const QPointF &q : input)
        if (std::isfinite(q.x()) && std::isfinite(q.y()))
            p.push_back(q);
    if (p.size() < 3)
        return p;
    std::stable_sort(p.begin(), p.end(), [](QPointF a, QPointF b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    const auto cross = [](QPointF o, QPointF a, QPointF b) {
        return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
    };
    // Builds one side of the hull. A point is dropped when the next one makes no strict left turn:
    // for (0,0), (1,0), (2,0) the cross product is 0 and the middle point goes.
    const auto chain = [&](auto begin, auto end) {
        std::vector<QPointF> c;
        for (auto it = begin; it != end; ++it) {
            while (c.size() >= 2 && cross(c[c.size() - 2], c.back(), *it) <= 0)
                c.pop_back();
            c.push_back(*it);
        }
        // The last point is the first of the other chain, so it is left out here to avoid a
        // duplicate.
        c.pop_back();
        return c;
    };
    std::vector<QPointF> hull = chain(p.begin(), p.end());
    const std::vector<QPointF> upper = chain(p.rbegin(), p.rend());
    hull.insert(hull.end(), upper.begin(), upper.end());
    return hull;
}

std::vector<QPointF> grownConvex(const std::vector<QPointF> &outline, double d) {
    const std::size_t n = outline.size();
    if (n < 3)
        return outline;
    double area = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF a = outline[i], b = outline[(i + 1) % n];
        area += a.x() * b.y() - b.x() * a.y();
    }
    // The sum is twice the signed area, and its sign tells the winding. For (0,0), (1,0), (1,1),
    // (0,1) it is 2, so side is 1 and the first edge's normal is (0,-1), pointing outwards.
    const double side = area >= 0 ? 1 : -1;
    // The outward unit normal of the edge from point i to the next.
    const auto normal = [&](std::size_t i) {
        const QPointF e = outline[(i + 1) % n] - outline[i];
        const double len = std::hypot(e.x(), e.y());
        // A repeated point makes an edge of zero length; it gets a zero normal instead of a
        // division by zero.
        return len > 0 ? QPointF(e.y(), -e.x()) * (side / len) : QPointF();
    };
    std::vector<QPointF> grown;
    grown.reserve(2 * n);
    // Each corner becomes two points, one moved along the normal of each adjoining edge, and the
    // line between them is the bevel. Growing that square by 2 turns (0,0) into (-2,0) and (0,-2).
    for (std::size_t i = 0; i < n; ++i) {
        grown.push_back(outline[i] + normal((i + n - 1) % n) * d);
        grown.push_back(outline[i] + normal(i) * d);
    }
    return grown;
}

std::vector<Pixel> resizeStrip(const std::vector<Pixel> &strip, int n) {
    const int m = static_cast<int>(strip.size());
    // With no source pixels or no positive length the strip comes back as it is, so the result's
    // size need not be n.
    if (m == 0 || n <= 0 || n == m)
        return strip;
    if (m == 1)
        return std::vector<Pixel>(static_cast<std::size_t>(n), strip[0]);
    std::vector<Pixel> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // First and last pixels map onto each other: 3 pixels stretched to 5 are read at 0, 0.5,
        // 1, 1.5 and 2. For n = 1 the divisor is held at 1 and the first pixel is taken.
        const double pos = double(m - 1) * i / std::max(n - 1, 1);
        const int c = static_cast<int>(pos);
        // At the last position c is already m - 1, so the neighbour is held inside the strip.
        const int e = std::min(c + 1, m - 1);
        const double f = pos - c;
        for (int k = 0; k < 4; ++k)
            out[i][k] = static_cast<std::uint8_t>((1 - f) * strip[c][k] + f * strip[e][k]);
    }
    return out;
}

double nsWeight(double css) {
    // The named weight nearest to `css` (halves going up), read off the one weight scale.
    const double named = std::isfinite(css) ? std::floor((css + 50) / 100) * 100 : 400;
    return FontWeightScale::fromOpenType(static_cast<int>(std::clamp(named, 100.0, 900.0)));
}

} // namespace pictavo::FrameHelpers
