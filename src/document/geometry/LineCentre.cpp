/*
 * Builds the centre polyline of a line-like annotation and reshapes it before it is given a width.
 * Each reshaping step takes a polyline and hands back a new one, so they can be chained, and
 * distances along a line are looked up in a table of cumulative lengths that belongs to exactly
 * that polyline. After a step changes the points, a new table has to be made. The one state kept
 * between calls is a per-thread counter of table comparisons.
 */
#include "document/geometry/LineCentre.h"

#include "document/Annotation.h"
#include "foundation/geometry/BackPoint.h"
#include "foundation/geometry/CurveTangent.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pictavo {

namespace {

Vec2 vec(const QPointF &p) {
    return {p.x(), p.y()};
}

bool isLineTool(Tool t) {
    return t == Tool::line || t == Tool::arrow || t == Tool::curve || t == Tool::leader;
}

// Eases 0...1 to 0...1 with zero slope at both ends: 0.25 gives 0.15625 and 0.5 gives 0.5. Callers
// clamp first, because the result turns negative above 1.5.
double smoothstep(double v) {
    return v * v * (3 - 2 * v);
}

// One counter per thread, so counting needs no lock. It is not reset, which is why readers take
// the difference of two readings.
thread_local std::uint64_t lengthsVisitedHere = 0;

// `<` on cumulative lengths, counted.
bool shorter(double a, double b) {
    ++lengthsVisitedHere;
    return a < b;
}

// Index of the first segment whose cumulative end is at least s (the last when none is). The
// table never decreases, so a binary search finds it: lines may hold a million points and are
// looked up once per dash or wave sample.
std::size_t segmentAt(const std::vector<double> &cum, double s) {
    if (cum.size() < 2)
        return 0;
    // Entry 0 is the start of the line and ends no segment, so the search begins at entry 1. With
    // lengths {0, 3, 7}, s = 3 gives segment 0 and s = 3.5 gives segment 1.
    const auto it = std::lower_bound(cum.begin() + 1, cum.end(), s, shorter);
    // Past the last length, for example through rounding, the last segment is used, so that a
    // caller may read entry i + 1.
    if (it == cum.end())
        return cum.size() - 2;
    return static_cast<std::size_t>(it - cum.begin()) - 1;
}

} // namespace

std::uint64_t LineCentre::lengthsVisitedOnThisThread() {
    return lengthsVisitedHere;
}

// The result has one entry per point, so entry i belongs to point i; pointAtLength relies on the
// sizes being equal.
std::vector<double> LineCentre::cumulativeLengths(const Polygon &p) {
    std::vector<double> cum;
    cum.reserve(p.size());
    double sum = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (i > 0)
            sum += distance(p[i], p[i - 1]);
        cum.push_back(sum);
    }
    return cum;
}

Vec2 LineCentre::pointAtLength(const Polygon &p, const std::vector<double> &cum, double s) {
    if (p.empty())
        return {0, 0};
    if (s <= 0 || p.size() == 1)
        return p.front();
    // A table whose size differs from the polyline's gives the last point instead of an index out
    // of range.
    if (cum.size() != p.size() || s >= cum.back())
        return p.back();
    const std::size_t i = segmentAt(cum, s);
    const double len = cum[i + 1] - cum[i];
    // The fraction of the segment that s has covered: with lengths {0, 3, 7} and s = 5 it is (5 -
    // 3) / 4 = 0.5, the middle of the second segment.
    const double t = len > 0 ? (s - cum[i]) / len : 0;
    return p[i] + (p[i + 1] - p[i]) * t;
}

// A leader with a single point gets that point as both ends.
std::pair<Vec2, Vec2> LineCentre::endpoints(const Annotation &a) {
    if (a.tool == Tool::leader && !a.points.empty())
        return {vec(a.points.front()), vec(a.points.back())};
    return {vec(a.start), vec(a.end)};
}

// The result holds at least one point, so callers may take its front and back without a check.
Polygon LineCentre::curveControls(const Annotation &a) {
    if (!a.points.empty()) {
        Polygon out;
        out.reserve(a.points.size());
        for (const QPointF &p : a.points)
            out.push_back(vec(p));
        return out;
    }
    const Vec2 s = vec(a.start), e = vec(a.end);
    const Vec2 d = e - s;
    const Vec2 mid = (s + e) / 2;
    // A chord this short gives no usable direction to step sideways from, so its middle is the
    // control.
    if (d.length() <= 0.001)
        return {mid};
    // The turned chord is as long as the chord itself, so the factor scales with the line: from
    // (0, 0) to (100, 0) the control is (50, 18).
    return {mid + Vec2{-d.y, d.x} * 0.18};
}

Polygon LineCentre::curveSamples(const Annotation &a, int n) {
    n = std::max(n, 1);
    const Polygon C = curveControls(a);
    Polygon P;
    P.reserve(C.size() + 2);
    P.push_back(vec(a.start));
    P.insert(P.end(), C.begin(), C.end());
    P.push_back(vec(a.end));
    const int spans = static_cast<int>(P.size()) - 1;
    // The samples are shared out over the spans, with at least two each, so the total may differ
    // from n: 160 over 3 spans gives 53 each, while 16 over 10 spans gives 2 each, 20 in all.
    // There are at least two spans, since there is at least one control.
    int k = n / spans;
    if (k <= 2)
        k = 2;

    Polygon out;
    // One tangent is needed for the start, each control and the end. A list of any other length is
    // ignored and the curve is made from the points alone.
    if (a.curveTangents.size() == C.size() + 2) {
        out.push_back(P.front());
        for (int i = 0; i < spans; ++i) {
            const Vec2 p0 = P[i], p3 = P[i + 1];
            const Vec2 p1 = p0 + vec(a.curveTangents[i]);
            // The same tangent is added when leaving a point and subtracted when arriving at it,
            // which keeps the curve's direction unbroken there.
            const Vec2 p2 = p3 - vec(a.curveTangents[i + 1]);
            // Starts at 1 because the span's first point is already in the list as the end of the
            // one before; 0 would repeat it.
            for (int j = 1; j <= k; ++j) {
                const double t = static_cast<double>(j) / k, u = 1 - t;
                out.push_back(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) +
                              p3 * (t * t * t));
            }
        }
        return out;
    }
    if (C.size() == 1) {
        const Vec2 s = P.front(), e = P.back();
        // Moves the quadratic's control out so that the curve passes through C[0] at t = 0.5. For
        // ends (0, 0) and (100, 0) with control (50, 18), q is (50, 36) and the middle sample is
        // again (50, 18).
        const Vec2 q = C[0] * 2 - (s + e) / 2;
        for (int i = 0; i <= n; ++i) {
            const double t = static_cast<double>(i) / n, u = 1 - t;
            out.push_back(s * (u * u) + q * (2 * u * t) + e * (t * t));
        }
        return out;
    }
    out.push_back(P.front());
    for (int i = 0; i < spans; ++i) {
        // Neighbouring spans ask for the tangent of their shared point with the same index, so
        // they meet without a corner.
        const Vec2 m0 = curveTangent(P, i), m1 = curveTangent(P, i + 1);
        for (int j = 1; j <= k; ++j) {
            const double t = static_cast<double>(j) / k, t2 = t * t, t3 = t2 * t;
            out.push_back(P[i] * (2 * t3 - 3 * t2 + 1) + m0 * (t3 - 2 * t2 + t) +
                          P[i + 1] * (-2 * t3 + 3 * t2) + m1 * (t3 - t2));
        }
    }
    return out;
}

// A leader takes each angle from its outermost segment and a curve from a point some way back
// along its samples; the rest use the chord p0-p1.
LineCentre::EndAngles LineCentre::lineEndAngles(const Annotation &a, Vec2 p0, Vec2 p1) {
    auto angle = [](Vec2 v) { return std::atan2(v.y, v.x); };
    if (a.tool == Tool::leader && a.points.size() >= 2) {
        const std::size_t n = a.points.size();
        return {angle(vec(a.points[0]) - vec(a.points[1])),
                angle(vec(a.points[n - 1]) - vec(a.points[n - 2]))};
    }
    if (a.tool == Tool::curve) {
        const Polygon samples = curveSamples(a, 48);
        if (samples.size() >= 2) {
            // Limits how far back the direction is measured. With a chord of 200 the limit is 90,
            // so a size-1 head looks back 31.5; with a chord of 20 the limit is 9 and applies
            // instead.
            const double e = std::max(0.45 * distance(p1, p0), 8.0);
            const Vec2 bs = *backPoint(false, samples, std::min(e, 31.5 * a.headStartSize));
            const Vec2 be = *backPoint(true, samples, std::min(e, 31.5 * a.headEndSize));
            return {angle(p0 - bs), angle(p1 - be)};
        }
    }
    return {angle(p0 - p1), angle(p1 - p0)};
}

Polygon LineCentre::wavePolyline(const Polygon &poly, double w, double amp, double fs, double fe) {
    if (amp <= 0.01 || poly.size() < 2)
        return poly;
    const std::vector<double> cum = cumulativeLengths(poly);
    const double L = cum.back();
    // Written as a negated comparison so that a NaN length is turned away as well.
    if (!(L > 1) || !std::isfinite(L))
        return poly;
    const double nominal = std::max(2 * w + 2.4 * amp, 16.0);
    // Rounds to a whole number of waves so that the sine is zero at both ends. With width 4,
    // amplitude 10 and length 100 the nominal wave is 32, which gives 3 waves of 33.3.
    const double m = std::max(std::round(L / nominal), 1.0);
    const double lambda = L / m;
    // About one sample per unit for waves up to 48 long and 48 per wave beyond that, held to
    // 24...1024 in total. A length of 100 with waves of 33.3 gives 100 samples.
    const int N =
        static_cast<int>(std::clamp(std::round(L / std::max(lambda / 48, 1.0)), 24.0, 1024.0));
    Polygon out;
    out.reserve(N + 1);
    for (int i = 0; i <= N; ++i) {
        const double s = L * i / N;
        const std::size_t seg = segmentAt(cum, s);
        const Vec2 d = poly[seg + 1] - poly[seg];
        // A repeated point gives a zero vector; the lower bound avoids dividing by zero and leaves
        // that sample without an offset.
        const double len = std::max(d.length(), 1e-6);
        const double segLen = cum[seg + 1] - cum[seg];
        const double t = segLen > 0 ? std::clamp((s - cum[seg]) / segLen, 0.0, 1.0) : 0.0;
        const Vec2 base = poly[seg] + d * t;
        double env = 1;
        if (fs > 0.5)
            env = std::min(smoothstep(std::clamp(s / fs, 0.0, 1.0)), 1.0);
        // On a short line the two flat zones may overlap, and then the stronger damping counts.
        if (fe > 0.5)
            env = std::min(env, smoothstep(std::clamp((L - s) / fe, 0.0, 1.0)));
        out.push_back(base + Vec2{-d.y, d.x} / len *
                                 (std::sin(2 * std::numbers::pi * s / lambda) * amp * env));
    }
    // Puts the exact end points back in place of the computed ones, which rounding may have
    // shifted.
    out.front() = poly.front();
    out.back() = poly.back();
    return out;
}

Polygon LineCentre::trimPolyline(const Polygon &poly, double front, double back) {
    if (poly.size() < 2 || (front <= 0.01 && back <= 0.01))
        return poly;
    const std::vector<double> cum = cumulativeLengths(poly);
    const double L = cum.back();
    const double f = std::clamp(front, 0.0, L);
    // Keeps the second cut behind the first, so the result has at least two points in order. With
    // length 50 and both cuts 30, f is 30 and e is 30.01. A negative back cut removes nothing.
    const double e = back < 0 ? L : std::max(L - back, f + 0.01);
    Polygon out{pointAtLength(poly, cum, f)};
    for (std::size_t i = 0; i < poly.size(); ++i) {
        // Corners within 0.01 of a cut are left out, as they would make a tiny segment with an
        // unreliable direction.
        if (cum[i] > f + 0.01 && cum[i] < e - 0.01)
            out.push_back(poly[i]);
    }
    out.push_back(pointAtLength(poly, cum, e));
    return out;
}

std::vector<Polygon> LineCentre::dashRuns(const Polygon &poly, const Annotation &a) {
    if (poly.size() < 2)
        return {poly};
    const std::vector<double> cum = cumulativeLengths(poly);
    const double L = cum.back();
    if (!(L > 0.01) || !std::isfinite(L))
        return {poly};
    const bool dotted = a.dashStyle == 2;
    const double w = std::max(a.lineWidth, 1.0);
    // Gap and dash follow the line width: width 4 with dashGap 1 gives a gap of 8 and a dash of
    // 12, so a line of 100 has dashes starting at 0, 20, 40, 60 and 80.
    double gap = std::max(a.dashGap, 0.1) * 2 * w;
    double dash = dotted ? 0 : 3 * w;
    double period = std::max(dash + gap, 0.5);
    // Bound the run count by stretching dash and gap alike, so the pattern keeps its look.
    const double minPeriod = L / static_cast<double>(maxDashRuns);
    if (period < minPeriod) {
        dash *= minPeriod / period;
        period = minPeriod;
    }
    std::vector<Polygon> runs;
    for (std::size_t k = 0;; ++k) {
        // Multiplied out from k instead of summed up, so rounding errors do not build up along a
        // long line.
        const double s = period * static_cast<double>(k);
        // The margin keeps a run from starting on the line's very end, where it would have no
        // length.
        if (!(s < L - 0.001) || runs.size() >= maxDashRuns)
            break;
        if (dotted) {
            // A run of a single point is how a dot is told from a dash; lineSilhouette turns it
            // into a disc.
            runs.push_back({pointAtLength(poly, cum, std::clamp(s, 0.0, L))});
            continue;
        }
        const double e = std::min(s + dash, L);
        Polygon run{pointAtLength(poly, cum, std::clamp(s, 0.0, L))};
        // The vertices strictly inside the dash, found by search rather than a walk of the line.
        auto i = static_cast<std::size_t>(
            std::upper_bound(cum.begin(), cum.end(), s + 0.001, shorter) - cum.begin());
        for (; i < poly.size() && shorter(cum[i], e - 0.001); ++i)
            run.push_back(poly[i]);
        run.push_back(pointAtLength(poly, cum, std::clamp(e, 0.0, L)));
        runs.push_back(std::move(run));
    }
    return runs;
}

std::vector<double> LineCentre::lineJumpCrossings(const Polygon &poly,
                                                  const std::vector<Annotation> &annotations,
                                                  std::size_t selfIndex) {
    std::vector<double> out;
    if (poly.size() < 2)
        return out;
    std::vector<std::pair<Vec2, Vec2>> others;
    // Stopping before selfIndex means that where two lines cross, the later one does the jumping.
    // The minimum keeps an index beyond the list in bounds.
    const std::size_t count = std::min(annotations.size(), selfIndex);
    for (std::size_t i = 0; i < count; ++i) {
        const Annotation &o = annotations[i];
        if (!isLineTool(o.tool))
            continue;
        if (o.tool == Tool::arrow || o.tool == Tool::line) {
            others.emplace_back(vec(o.start), vec(o.end));
        } else if (o.tool == Tool::leader) {
            for (std::size_t j = 0; j + 1 < o.points.size(); ++j)
                others.emplace_back(vec(o.points[j]), vec(o.points[j + 1]));
        } else {
            const Polygon s = curveSamples(o, 16);
            for (std::size_t j = 0; j + 1 < s.size(); ++j)
                others.emplace_back(s[j], s[j + 1]);
        }
    }
    const std::vector<double> cum = cumulativeLengths(poly);
    for (std::size_t j = 0; j + 1 < poly.size(); ++j) {
        const Vec2 a0 = poly[j], d1 = poly[j + 1] - poly[j];
        const double len = d1.length();
        for (const auto &[b0, b1] : others) {
            const Vec2 d2 = b1 - b0;
            const double c = cross(d1, d2);
            // Parallel or zero-length segments have no single crossing point, and c is the divisor
            // below.
            if (std::abs(c) < 1e-9)
                continue;
            const Vec2 w = b0 - a0;
            // Solves a0 + t * d1 = b0 + u * d2. For (0, 0) to (10, 0) against (4, -5) to (4, 5), t
            // is 0.4 and u is 0.5, so the crossing is at length 4 of this segment.
            const double t = cross(w, d2) / c;
            const double u = cross(w, d1) / c;
            // Both ends count, so a crossing right on a corner is reported by both segments that
            // meet there.
            if (t >= 0 && t <= 1 && u >= 0 && u <= 1)
                out.push_back(cum[j] + len * t);
        }
    }
    return out;
}

std::optional<Polygon> LineCentre::lineJumpPolyline(const Annotation &a,
                                                    const std::vector<Annotation> &annotations,
                                                    std::size_t selfIndex, const Polygon &poly) {
    if (poly.size() < 2)
        return std::nullopt;
    std::vector<double> crossings = lineJumpCrossings(poly, annotations, selfIndex);
    if (crossings.empty())
        return std::nullopt;
    const double R = std::max(2.2 * a.lineWidth, 8.0);
    const std::vector<double> cum = cumulativeLengths(poly);
    const double L = cum.back();
    // The filter below compares with the last kept crossing, and the rebuilding moves forward
    // through the points, so both need ascending order.
    std::stable_sort(crossings.begin(), crossings.end());
    std::vector<double> kept;
    for (double s : crossings) {
        // A jump must fit whole, with 1 unit to spare before either end of the line.
        if (s < R + 1 || s > L - R - 1)
            continue;
        // Half circles must not overlap. With R = 8 the next jump has to be at least 18 further
        // on, so after 20 a crossing at 30 is passed straight over. This also removes duplicates.
        if (!kept.empty() && s < kept.back() + 2 * R + 2)
            continue;
        kept.push_back(s);
    }
    if (kept.empty())
        return std::nullopt;

    Polygon out{poly.front()};
    std::size_t next = 1; // next input vertex not yet emitted
    for (double s : kept) {
        while (next + 1 < poly.size() && cum[next] < s - R)
            out.push_back(poly[next++]);
        out.push_back(pointAtLength(poly, cum, s - R));
        const Vec2 c = pointAtLength(poly, cum, s);
        const std::size_t seg = segmentAt(cum, s);
        const Vec2 d = poly[seg + 1] - poly[seg];
        const double phi = std::atan2(d.y, d.x);
        for (int k = 1; k <= 12; ++k) {
            // Sweeps from behind the crossing to ahead of it in steps of 15 degrees. On a line
            // running towards larger x the arc bulges towards smaller y.
            const double ang = phi + std::numbers::pi + std::numbers::pi * k / 12;
            out.push_back(c + Vec2{std::cos(ang), std::sin(ang)} * R);
        }
        // Corners under the half circle are dropped; emitting them would lead the line back
        // beneath its own jump.
        while (next < poly.size() && cum[next] < s + R)
            ++next;
    }
    for (; next + 1 < poly.size(); ++next)
        out.push_back(poly[next]);
    out.push_back(poly.back());
    return out;
}

Vec2 LineCentre::quadRotateHandle(const std::array<Vec2, 4> &q, double off) {
    const Vec2 m01 = (q[0] + q[1]) / 2, m23 = (q[2] + q[3]) / 2;
    Vec2 d = m23 - m01;
    const double len = d.length();
    // When the two edge middles coincide there is no direction to follow, so the handle goes
    // towards smaller y.
    d = len > 0.001 ? d / len : Vec2{d.x, -1};
    return m23 + d * off;
}

} // namespace pictavo
