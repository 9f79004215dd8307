/*
 * Builds the table in three stages: the usable points are filtered and sorted, each point gets a
 * tangent from the slopes beside it, and the cubic is evaluated at evenly spaced inputs. All
 * tangents must be final before sampling starts, because limiting one segment can change the
 * tangent it shares with the next.
 */
#include "imaging/CurveLUT.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

struct Point {
    double x, y;
};

double sampleAt(int k, int size) {
    return size > 1 ? double(k) / double(size - 1) : 0.0;
}

double clampUnit(double v) {
    if (!(v >= 0)) // NaN as well
        return 0;
    return v > 1 ? 1 : v;
}

} // namespace

std::vector<double> curveLUT(const std::vector<std::vector<double>> &points, int size) {
    if (size <= 0)
        return {};
    std::vector<Point> p;
    p.reserve(points.size());
    for (const auto &e : points)
        if (e.size() == 2 && std::isfinite(e[0]) && std::isfinite(e[1]))
            p.push_back({e[0], e[1]});
    // Stability matters for points with equal x: their input order decides which y the curve
    // reaches first and which it leaves from.
    std::stable_sort(p.begin(), p.end(), [](const Point &a, const Point &b) { return a.x < b.x; });

    std::vector<double> out(std::size_t(size), 0.0);
    if (p.size() < 2) {
        for (int k = 0; k < size; ++k)
            out[std::size_t(k)] = sampleAt(k, size);
        return out;
    }

    const std::size_t n = p.size();
    std::vector<double> h(n - 1), d(n - 1), m(n);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        h[i] = std::max(p[i + 1].x - p[i].x, 0.000001);
        d[i] = (p[i + 1].y - p[i].y) / h[i];
    }
    m[0] = d[0];
    m[n - 1] = d[n - 2];
    for (std::size_t i = 1; i + 1 < n; ++i)
        m[i] = d[i - 1] * d[i] <= 0 ? 0 : (d[i - 1] + d[i]) / 2;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (std::abs(d[i]) < 1e-12) {
            m[i] = 0;
            m[i + 1] = 0;
            continue;
        }
        const double a = m[i] / d[i], b = m[i + 1] / d[i];
        // Slopes 0.2 and 1.8 give a middle tangent of 1; in the first segment a = 1 and b = 5, so
        // r2 = 26 and tau ≈ 0.59 cuts it to about 0.59. Later segments can only shrink it further,
        // so earlier ones stay within the limit.
        const double r2 = a * a + b * b;
        if (r2 > 9) {
            const double tau = 3 / std::sqrt(r2);
            m[i] = tau * a * d[i];
            m[i + 1] = tau * b * d[i];
        }
    }

    std::size_t seg = 0;
    for (int k = 0; k < size; ++k) {
        const double t = sampleAt(k, size);
        double v;
        if (t <= p[0].x) {
            v = p[0].y;
        } else if (t >= p[n - 1].x) {
            v = p[n - 1].y;
        } else {
            // Samples rise with k, so the first segment holding t never lies before the last one.
            while (seg + 2 < n && t > p[seg + 1].x)
                ++seg;
            // Segments between points of equal x are never evaluated, as a t beyond that x has
            // already stepped past them.
            const std::size_t i = seg;
            const double u = (t - p[i].x) / h[i];
            const double w = 1 - u;
            v = clampUnit(w * w * (1 + 2 * u) * p[i].y + u * w * w * h[i] * m[i] +
                          u * u * (3 - 2 * u) * p[i + 1].y + u * u * (u - 1) * h[i] * m[i + 1]);
        }
        out[std::size_t(k)] = v;
    }
    return out;
}

} // namespace pictavo
