/*
 * Turns a line-like annotation into the contours that fill it. The centre line is built, given its
 * jumps and wave, trimmed to make room for the heads and cut into dashes; then each run becomes a
 * ribbon and the heads are added where the runs begin and end. The order matters, since the heads
 * are measured on the reshaped line and placed on the trimmed one. The contours are returned
 * overlapping, or merged into one boundary when the options ask for it, with two attempts before
 * falling back to the overlapping pieces. A hash of the line's fields and a count of gaps behind
 * its heads work beside this.
 */
#include "document/geometry/LineSilhouette.h"

#include "document/Annotation.h"
#include "document/geometry/LineCentre.h"
#include "document/geometry/UnionFailLog.h"
#include "foundation/geometry/Geo.h"
#include "foundation/geometry/PolyFlatten.h"
#include "foundation/geometry/PolyUnion.h"
#include "foundation/geometry/Stroke.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

namespace pictavo {

namespace {

// Half-angle of every head; a head whose arm is w / (2 sin theta) long is exactly as wide at its
// base as a line of width w.
constexpr double theta = 0.4487989505128276; // pi / 7
// This and the next constant are worked out from theta, so the three must change together.
constexpr double cosTheta = 0.9009688679024191;
constexpr double twoSinTheta = 0.8677674782351162;
constexpr double sizeScale = 31.5; // arm of a size-1 head on lines thinner than 7
constexpr double straightCosine = 0.9396926207859084; // cos 20 degrees

enum class Head { none, arrow, triangle, circleOpen, circleFilled };

// Codes outside 1...4 draw no head. lineNeckGap tests the same range by itself, so a new kind has
// to be added there too.
Head headKind(std::int64_t code) {
    switch (code) {
    case 1:
        return Head::arrow;
    case 2:
        return Head::triangle;
    case 3:
        return Head::circleOpen;
    case 4:
        return Head::circleFilled;
    default:
        return Head::none;
    }
}

Vec2 dir(double phi) {
    return {std::cos(phi), std::sin(phi)};
}

// The shortest arm whose base still covers the line, about 4.61 for width 4, but no more than the
// room A.
double minArm(double w, double A) {
    return std::min(A, w / twoSinTheta);
}

// Both formulas give 31.5 * z at width 7, so the head does not jump in size there: width 6 at size
// 1 gives 31.5 and width 10 gives 45. The room A caps the result in either case.
double arrowArm(double w, double z, double A) {
    const double S = w < 7 ? sizeScale * z : 4.5 * w * z;
    return std::max(std::min(A, S), minArm(w, A));
}

// The arm runs along the slanted side; the cosine turns it into the length along the axis, so an
// arm of 31.5 gives 28.4.
double triangleLength(double w, double z, double A) {
    return cosTheta * std::max(std::min(A, sizeScale * z), minArm(w, A));
}

double circleRadius(double w, double z, double A) {
    const double half = 0.5 * std::min(A, sizeScale * z);
    // True from width 2 upwards. The radius then exceeds half the line by at least 3, and thinner
    // lines get at least 4. Width 4 at size 1 with enough room gives 15.75, and width 40 gives 23.
    if (0.5 * w + 3 >= 4)
        return std::max(0.5 * w + 3, half);
    return std::max(half, 4.0);
}

double ringThickness(double w) {
    return std::max(0.9 * w, 3.0);
}

// Head length the body leaves room for (wave flattening, before trimming).
double headAllowance(Head k, double w, double z, double A) {
    switch (k) {
    case Head::arrow:
        return arrowArm(w, z, A);
    case Head::triangle:
        return triangleLength(w, z, A);
    case Head::circleOpen:
    case Head::circleFilled:
        return 2 * circleRadius(w, z, A);
    case Head::none:
        return 0;
    }
    return 0;
}

// Walks a polyline from one end inward.
class EndWalk {
public:
    // Keeps a reference, so the polygon must outlive the walk. Index 0 is the chosen end,
    // whichever way the points are stored.
    EndWalk(const Polygon &p, bool fromEnd) : p_(p), fromEnd_(fromEnd) {}
    std::size_t size() const { return p_.size(); }
    Vec2 at(std::size_t k) const { return fromEnd_ ? p_[p_.size() - 1 - k] : p_[k]; }

private:
    const Polygon &p_;
    bool fromEnd_;
};

// Parameter (upper bracket of 24 halvings) on u->v where the straight distance from e reaches d.
double bisect(Vec2 u, Vec2 v, Vec2 e, double d) {
    // Needs u nearer to e than d and v at least d away. The upper bracket is returned, so the
    // point found lies at d or just beyond, within about 6e-8 of the segment's length.
    double lo = 0, hi = 1;
    for (int i = 0; i < 24; ++i) {
        const double mid = (lo + hi) / 2;
        if (distance(u + (v - u) * mid, e) >= d)
            hi = mid;
        else
            lo = mid;
    }
    return hi;
}

// Path length from the end to where the straight distance from the end point first reaches d.
double arcToStraight(const Polygon &poly, bool fromEnd, double d) {
    if (poly.size() < 2 || d <= 0)
        return 0;
    const EndWalk w(poly, fromEnd);
    const Vec2 E = w.at(0);
    double path = 0;
    for (std::size_t k = 1; k < w.size(); ++k) {
        const Vec2 U = w.at(k - 1), V = w.at(k);
        if (distance(V, E) >= d)
            return path + distance(V, U) * bisect(U, V, E, d);
        path += distance(V, U);
    }
    // The line stays nearer than d all the way, so its whole length is the answer.
    return path;
}

// The point whose straight distance from the end point is d, walking inward.
Vec2 backPointStraight(const Polygon &poly, bool fromEnd, double d) {
    // Finds the same spot as arcToStraight but returns the point itself. The polyline must not be
    // empty.
    const EndWalk w(poly, fromEnd);
    if (d <= 0 || poly.size() == 1)
        return w.at(0);
    const Vec2 E = w.at(0);
    for (std::size_t k = 1; k < w.size(); ++k) {
        const Vec2 U = w.at(k - 1), V = w.at(k);
        if (distance(V, E) >= d)
            return U + (V - U) * bisect(U, V, E, d);
    }
    return w.at(w.size() - 1);
}

// Limits a head arm on a curve to the stretch next to the end that bends by at most 20 degrees.
double tangentSafeHeadArm(const Annotation &a, const Polygon &poly, bool fromEnd, double R) {
    if (a.tool != Tool::curve || poly.size() <= 2 || !(R * cosTheta > 1e-6))
        return R;
    const EndWalk w(poly, fromEnd);
    const Vec2 E = w.at(0);
    double h = 0;
    for (std::size_t k = 1; k + 1 < w.size(); ++k) {
        const Vec2 P = w.at(k);
        const Vec2 out = P - E, next = w.at(k + 1) - P;
        const double lo = out.length(), ln = next.length();
        // Repeated points have no direction to compare, so they are skipped instead of ending the
        // stretch.
        if (lo <= 1e-9 || ln < 1e-9)
            continue;
        // Compares the chord from the end to this point with the next segment; once they differ by
        // more than 20 degrees the straight stretch is over.
        if (dot(out, next) / (lo * ln) < straightCosine)
            break;
        h = std::max(h, lo);
        // The stretch already covers the head's length along its axis, so the full arm fits.
        if (R * cosTheta <= h)
            return R;
    }
    // h is measured along the axis, so it is divided by the cosine to become an arm: a stretch of
    // 20 allows an arm of 22.2.
    if (h > 1e-6 && h / cosTheta < R)
        return h / cosTheta;
    return R;
}

// Any two edges of the contours cross inside both (touching ends do not count).
bool isSimple(const PolygonSet &contours) {
    // The result is true when no such crossing is found.
    std::vector<std::pair<Vec2, Vec2>> edges;
    for (const Polygon &c : contours) {
        if (c.size() < 3)
            continue;
        for (std::size_t i = 0; i < c.size(); ++i)
            edges.emplace_back(c[i], c[(i + 1) % c.size()]);
    }
    // Above 2500 edges the answer is true without a test, because comparing every pair grows with
    // the square: 2500 edges already make about 3.1 million pairs.
    if (edges.size() < 2 || edges.size() > 2500)
        return true;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const Vec2 a = edges[i].first, d1 = edges[i].second - a;
        for (std::size_t j = i + 1; j < edges.size(); ++j) {
            const Vec2 d2 = edges[j].second - edges[j].first;
            const double c = cross(d1, d2);
            if (std::abs(c) < 1e-12)
                continue;
            const Vec2 w = edges[j].first - a;
            const double t = cross(w, d2) / c, u = cross(w, d1) / c;
            // Neighbouring edges share a corner, where one parameter is 0 or 1; the margins keep
            // that from counting as a crossing.
            if (t > 1e-6 && t < 0.999999 && u > 1e-6 && u < 0.999999)
                return false;
        }
    }
    return true;
}

// Shortest decimal form; a whole double keeps ".0".
std::string number(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    // The letter n covers "nan" and "inf", which get no suffix. So 4 becomes "4.0", while 2.5 and
    // 1e+30 stay as they are.
    if (s.find_first_of(".eEn") == std::string::npos)
        s += ".0";
    return s;
}

const char *toolCaseName(Tool t) {
    switch (t) {
    case Tool::arrow:
        return "arrow";
    case Tool::line:
        return "line";
    case Tool::leader:
        return "leader";
    case Tool::curve:
        return "curve";
    default:
        return "other";
    }
}

// What registering the heads produced.
struct HeadParts {
    PolygonSet pieces;    // arrow chevrons and circles
    PolygonSet triangles; // counter-clockwise copies of triangle heads
    std::vector<LineSilhouette::Head> heads;
    // Empty unless that end has a triangle.
    Polygon startSplice, endSplice; // triangle polygons in outline order
    // Set together with the splice, so that the ribbon's edge can line up with the triangle's
    // base.
    std::optional<Vec2> startNormal, endNormal;
    Vec2 startBase, endBase; // centres of the triangles' bases
};

// What registerHead needs for one end. The body direction runs from the line's start to its end at
// both heads, so it points away from the start's tip and towards the end's tip.
struct HeadEnd {
    Head kind;
    Vec2 tip;
    double angle, width, size, maxLength;
    bool isStart;
    Vec2 bodyEnd, bodyDir;
};

void registerHead(const HeadEnd &h, std::int64_t dashStyle, HeadParts &parts) {
    const double w = h.width, z = h.size, A = h.maxLength;
    const Vec2 T = h.tip;
    switch (h.kind) {
    case Head::none:
        return;
    case Head::arrow: {
        const double arm = arrowArm(w, z, A);
        const Vec2 W1 = T - dir(h.angle - theta) * arm;
        const Vec2 W2 = T - dir(h.angle + theta) * arm;
        // Shift each wing by w across itself, away from the other wing.
        auto outer = [&](Vec2 W, Vec2 other) {
            const Vec2 d = W - T;
            const double len = d.length();
            // With no room for an arm the wing falls on the tip and has no direction to be shifted
            // across.
            if (len <= 0)
                return W;
            Vec2 n = Vec2{-d.y, d.x} / len;
            if (dot(n, other - T) > 0)
                n = -n;
            return W + n * w;
        };
        // The inner edges meet at the tip T and the outer ones w further out, which puts the outer
        // corner w / sin(theta) beyond T: 9.2 for width 4.
        const Polygon chevron = Stroke::ccw(
            {T + dir(h.angle) * (w / std::sin(theta)), outer(W1, W2), W1, T, W2, outer(W2, W1)});
        parts.pieces.push_back(chevron);
        parts.heads.push_back({{chevron}, h.isStart});
        return;
    }
    case Head::triangle: {
        const double len = triangleLength(w, z, A);
        // The base normally sits where the trimmed body stops, so the two meet without a gap. With
        // dashes or dots, or a body stopping closer than half the head's length, the base is
        // placed from the angle instead.
        Vec2 B = h.bodyEnd;
        if (dashStyle == 1 || dashStyle == 2 || distance(T, B) < 0.5 * len)
            B = T - dir(h.angle) * len;
        const double D = std::max(distance(T, B), 1e-6);
        const Vec2 e = (T - B) / D;
        Vec2 n{-e.y, e.x};
        // At the start the axis points against the body, so n is flipped; after that it lies on
        // the same side of the body at both ends.
        if (dot(h.bodyDir, e) < 0)
            n = -n;
        // Derived from the real distance D, so the half-angle stays theta even if the base moved:
        // 28.4 long gives 13.7 to each side.
        const double half = std::tan(theta) * D;
        // The two orders continue one outline around the body: along one edge, from +n over the
        // tip to -n at the end, back along the other, and from -n to +n at the start.
        const Polygon splice = h.isStart ? Polygon{B - n * half, T, B + n * half}
                                         : Polygon{B + n * half, T, B - n * half};
        parts.triangles.push_back(Stroke::ccw(splice));
        parts.heads.push_back({{splice}, h.isStart});
        if (h.isStart) {
            parts.startSplice = splice;
            parts.startNormal = n;
            parts.startBase = B;
        } else {
            parts.endSplice = splice;
            parts.endNormal = n;
            parts.endBase = B;
        }
        return;
    }
    case Head::circleOpen: {
        const double ri = circleRadius(w, z, A);
        // The ring grows outwards from the open middle: width 4 at size 1 gives radii 15.75 and
        // 19.35.
        const double ro = ri + ringThickness(w);
        const Polygon outerCircle = PolyFlatten::circle(T, ro, true);
        const Polygon innerCircle = PolyFlatten::circle(T, ri, false);
        parts.pieces.push_back(outerCircle);
        parts.pieces.push_back(innerCircle);
        parts.heads.push_back({{outerCircle, innerCircle}, h.isStart});
        return;
    }
    case Head::circleFilled: {
        const Polygon disc = PolyFlatten::circle(T, circleRadius(w, z, A), true);
        parts.pieces.push_back(disc);
        parts.heads.push_back({{disc}, h.isStart});
        return;
    }
    }
}

// Path length to cut from the body at this end. It must be called with the polyline before
// trimming.
double headTrim(Head k, double w, double A, double z, const Polygon &poly, bool fromEnd) {
    switch (k) {
    case Head::triangle:
        // The triangle's length is a straight distance, but the trim cuts along the path, which is
        // longer on a bent line; hence the conversion.
        return arcToStraight(poly, fromEnd,
                             cosTheta * std::max(std::min(A, sizeScale * z), minArm(w, A)));
    case Head::circleOpen:
        // The body stops in the middle of the ring's thickness, so it joins the ring without
        // entering the open middle: 15.75 + 1.8 = 17.55 for width 4.
        return std::max(circleRadius(w, z, A) + 0.5 * ringThickness(w), 0.0);
    default:
        return 0;
    }
}

struct Run {
    Polygon points;
    // One entry per point, in the same order.
    std::vector<double> halfWidth;
    Stroke::Cap capStart, capEnd;
};

Vec2 unitDirection(Vec2 from, Vec2 to) {
    const Vec2 d = to - from;
    const double len = d.length();
    return len > 1e-12 ? d / len : Vec2{0, 0};
}

} // namespace

const SilhouetteOptions &SilhouetteOptions::fromEnvironment() {
    // Read once, on the first call, so later changes to the environment have no effect. Being set
    // is what counts, even with an empty value.
    static const SilhouetteOptions options{std::getenv("PICTAVO_LINES_POLYUNION") != nullptr,
                                           std::getenv("PICTAVO_DEBUG_LINE_POINTS") != nullptr};
    return options;
}

LineSilhouette lineSilhouette(const Annotation &a, const std::vector<Annotation> *annotations,
                              std::optional<std::size_t> index, const SilhouetteOptions &options) {
    // Endpoints, head kinds, widths and end angles.
    const auto [p0, p1] = LineCentre::endpoints(a);
    Head ks = headKind(a.headStart), ke = headKind(a.headEnd);
    const double ws = a.lineWidth;
    // Only dash style 3 tapers, and only with a positive end width; otherwise both ends use
    // lineWidth.
    const double we = a.dashStyle == 3 && a.widthEnd > 0 ? a.widthEnd : a.lineWidth;
    auto [angleStart, angleEnd] = LineCentre::lineEndAngles(a, p0, p1);

    // Centre polyline and the length available to each head.
    Polygon poly;
    double As = 0, Ae = 0;
    if (a.tool == Tool::leader) {
        for (const QPointF &p : a.points)
            poly.push_back({p.x(), p.y()});
        if (poly.size() >= 2) {
            // A head may use the whole outermost segment but not reach past the first bend.
            As = distance(poly[0], poly[1]);
            Ae = distance(poly[poly.size() - 1], poly[poly.size() - 2]);
        }
    } else if (a.tool == Tool::curve) {
        poly = LineCentre::curveSamples(a, 160);
        const Polygon controls = LineCentre::curveControls(a);
        As = distance(p0, controls.front());
        Ae = distance(p1, controls.back());
    } else {
        poly = {p0, p1};
        // Shares the line between the heads and one part of body: with two heads a line of 90
        // leaves 30 for each, with one head 45.
        const int heads = (ks != Head::none) + (ke != Head::none);
        As = Ae = distance(p1, p0) / (heads + 1);
    }

    // Jumps need both the list and this line's place in it; without either the line is drawn
    // straight through. They come before the wave, so crossings are found on the unwaved line.
    if (a.dashStyle != 3 && a.lineJump && annotations && index) {
        if (auto jumped = LineCentre::lineJumpPolyline(a, *annotations, *index, poly))
            poly = std::move(*jumped);
    }
    if (a.dashStyle != 3 && a.waveAmplitude > 0.5) {
        const double fs = headAllowance(ks, ws, a.headStartSize, As);
        const double fe = headAllowance(ke, we, a.headEndSize, Ae);
        // The wave is flattened over each head's length plus one line width, so that a head sits
        // on a calm piece of line.
        poly = LineCentre::wavePolyline(poly, ws, a.waveAmplitude, ws + fs, ws + fe);
    }
    // Reached by a leader with fewer than two points; the result is then empty.
    if (poly.size() < 2)
        return {};

    // Triangle arms on curves stay on the straight stretch next to their end.
    if (ks == Head::triangle)
        As = std::min(
            As, std::max(tangentSafeHeadArm(a, poly, false, As),
                         std::max(std::min(As, sizeScale * a.headStartSize), minArm(ws, As))));
    // The lower bound is the arm the head would draw anyway, so the bend limit takes away only
    // room beyond it.
    if (ke == Head::triangle)
        Ae = std::min(Ae,
                      std::max(tangentSafeHeadArm(a, poly, true, Ae),
                               std::max(std::min(Ae, sizeScale * a.headEndSize), minArm(we, Ae))));

    // Curves: drop heads with no room, and aim the others along the chord of their length.
    if (a.tool == Tool::curve) {
        auto adjust = [&](Head &k, double w, double z, double A, bool fromEnd, Vec2 tip,
                          double &angle) {
            // Without room for the shortest arm the head would be narrower than its line: width 4
            // needs about 4.61. Circles are kept regardless.
            if ((k == Head::arrow || k == Head::triangle) && A < w / twoSinTheta)
                k = Head::none;
            if (k == Head::none)
                return;
            // Aims the head along the chord it will cover on the final, perhaps waved, line,
            // replacing the angle from lineEndAngles.
            const Vec2 b = backPointStraight(
                poly, fromEnd, cosTheta * std::max(std::min(A, sizeScale * z), minArm(w, A)));
            if (distance(b, tip) > 1e-6)
                angle = std::atan2(tip.y - b.y, tip.x - b.x);
        };
        adjust(ks, ws, a.headStartSize, As, false, p0, angleStart);
        adjust(ke, we, a.headEndSize, Ae, true, p1, angleEnd);
    }

    // Both trims are measured on the uncut line and applied in one step, since cutting one end
    // first would change what the other measures.
    const double Ts = headTrim(ks, ws, As, a.headStartSize, poly, false);
    const double Te = headTrim(ke, we, Ae, a.headEndSize, poly, true);
    if (Ts > 0 || Te > 0)
        poly = LineCentre::trimPolyline(poly, Ts, Te);

    std::vector<Polygon> runPoints = (a.dashStyle == 1 || a.dashStyle == 2)
                                         ? LineCentre::dashRuns(poly, a)
                                         : std::vector<Polygon>{poly};

    PolygonSet dots;
    std::vector<Run> runs;
    for (std::size_t r = 0; r < runPoints.size(); ++r) {
        const Polygon &rp = runPoints[r];
        if (rp.empty())
            continue;
        if (rp.size() == 1) {
            // A dot is a disc as wide as the line, with a tiny least radius so that a zero width
            // still gives a contour.
            dots.push_back(PolyFlatten::circle(rp[0], std::max(0.5 * a.lineWidth, 0.01), true));
            continue;
        }
        const std::vector<double> cum = LineCentre::cumulativeLengths(rp);
        const double L = std::max(cum.back(), 1e-9);
        Run run;
        run.points = rp;
        // Half the width, blended by path length and not by point number, so uneven points taper
        // evenly: from width 4 to 12, halfway along, it is 4.
        for (double c : cum)
            run.halfWidth.push_back(0.5 * (ws + (we - ws) * c / L));
        // Counted over all runs, dots included, so these mark the true ends of the line, where a
        // head may replace the round cap.
        const bool first = r == 0, last = r + 1 == runPoints.size();
        run.capStart =
            a.lineCapRound && (!first || ks == Head::none) ? Stroke::Cap::round : Stroke::Cap::butt;
        run.capEnd =
            a.lineCapRound && (!last || ke == Head::none) ? Stroke::Cap::round : Stroke::Cap::butt;
        runs.push_back(std::move(run));
    }

    // Heads, meeting the body where the runs begin and end.
    HeadParts parts;
    {
        // The untrimmed end points serve as the fallback when there is no run to take them from.
        Vec2 bodyStart = p0, dirStart{1, 0}, bodyEnd = p1, dirEnd{1, 0};
        if (!runPoints.empty()) {
            const Polygon &f = runPoints.front();
            const Polygon &l = runPoints.back();
            if (!f.empty())
                bodyStart = f.front();
            if (f.size() >= 2)
                dirStart = unitDirection(f[0], f[1]);
            if (!l.empty())
                bodyEnd = l.back();
            if (l.size() >= 2)
                dirEnd = unitDirection(l[l.size() - 2], l[l.size() - 1]);
        }
        registerHead({ks, p0, angleStart, ws, a.headStartSize, As, true, bodyStart, dirStart},
                     a.dashStyle, parts);
        registerHead({ke, p1, angleEnd, we, a.headEndSize, Ae, false, bodyEnd, dirEnd}, a.dashStyle,
                     parts);
    }

    LineSilhouette result;
    result.heads = parts.heads;
    result.nonZero = true;

    // The contours may overlap here; the non-zero rule set above fills them as one area.
    if (!options.polyUnion) {
        result.fill = dots;
        for (const Run &r : runs)
            result.fill.push_back(
                Stroke::ribbonOutline(r.points, r.halfWidth, r.capStart, r.capEnd));
        result.fill.insert(result.fill.end(), parts.pieces.begin(), parts.pieces.end());
        result.fill.insert(result.fill.end(), parts.triangles.begin(), parts.triangles.end());
        return result;
    }

    // Union mode: one outline per run with the triangles spliced in, merged with the rest.
    // A triangle is spliced only into a run that ends at its base; otherwise (a dot there, or
    // a dash that stops short of the base) splicing would stretch the run out to the triangle,
    // so it joins the union as a polygon of its own.
    auto meets = [](const Polygon &run, bool atEnd, Vec2 base) {
        return run.size() >= 2 && distance(atEnd ? run.back() : run.front(), base) < 0.5;
    };
    // Without a triangle the base is not meaningful, but a match then does no harm, because the
    // splice is empty and the normal unset.
    const bool firstIsRun = !runPoints.empty() && meets(runPoints.front(), false, parts.startBase);
    const bool lastIsRun = !runPoints.empty() && meets(runPoints.back(), true, parts.endBase);
    PolygonSet outlines = dots;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run &r = runs[i];
        // runs leaves out the dots, so index 0 alone would not prove this is the line's first run.
        // meets asks for at least two points, which makes the front run and runs[0] the same.
        const bool first = firstIsRun && i == 0, last = lastIsRun && i + 1 == runs.size();
        outlines.push_back(Stroke::ribbonOutline(
            r.points, r.halfWidth, r.capStart, r.capEnd, last ? parts.endSplice : Polygon{},
            first ? parts.startSplice : Polygon{}, last ? parts.endNormal : std::nullopt,
            first ? parts.startNormal : std::nullopt));
    }
    outlines.insert(outlines.end(), parts.pieces.begin(), parts.pieces.end());
    if (!firstIsRun && !parts.startSplice.empty())
        outlines.push_back(Stroke::ccw(parts.startSplice));
    if (!lastIsRun && !parts.endSplice.empty())
        outlines.push_back(Stroke::ccw(parts.endSplice));

    const PolygonSet u1 = PolyUnion::boundary(outlines);
    // An empty or self-crossing boundary is turned down and the second attempt follows.
    if (!u1.empty() && isSimple(u1)) {
        result.fill = u1;
        return result;
    }

    // The second attempt uses ribbons made of separate pieces and adds the triangles as polygons
    // of their own instead of splicing them in.
    PolygonSet pieces = dots;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run &r = runs[i];
        const bool first = firstIsRun && i == 0, last = lastIsRun && i + 1 == runs.size();
        const PolygonSet ribbon = Stroke::ribbon(r.points, r.halfWidth, r.capStart, r.capEnd,
                                                 first ? parts.startNormal : std::nullopt,
                                                 last ? parts.endNormal : std::nullopt);
        pieces.insert(pieces.end(), ribbon.begin(), ribbon.end());
    }
    pieces.insert(pieces.end(), parts.pieces.begin(), parts.pieces.end());
    pieces.insert(pieces.end(), parts.triangles.begin(), parts.triangles.end());

    const PolygonSet u2 = PolyUnion::boundary(pieces);
    if (!u2.empty() && isSimple(u2)) {
        result.fill = u2;
        return result;
    }

    // "empty" and "selfX" tell which of the two tests each attempt failed.
    if (options.logFallbacks) {
        const std::string line =
            std::string("FALLBACK m1=") + (u1.empty() ? "empty" : "selfX") +
            " m2=" + (u2.empty() ? "empty" : "selfX") + " tool=" + toolCaseName(a.tool) +
            " w=" + number(ws) + "/" + number(we) + " ds=" + std::to_string(a.dashStyle) +
            " hs=" + std::to_string(a.headStart) + " he=" + std::to_string(a.headEnd) +
            " hss=" + number(a.headStartSize) + " hes=" + number(a.headEndSize) +
            " cap=" + (a.lineCapRound ? "true" : "false") +
            " pts=" + std::to_string(a.points.size());
        UnionFailLog::append(line);
    }
    // Neither union was usable, so the unmerged pieces are returned and marked as a fallback; they
    // still fill correctly under the non-zero rule.
    result.fill = std::move(pieces);
    result.fellBack = true;
    return result;
}

// Hashes the line's own geometry, widths, dashes, heads, cap and wave; the lines it jumps over are
// not part of it. The seed is random for each process, so a key has no meaning in another run and
// must not be stored.
std::size_t silhouetteKey(const Annotation &a) {
    static const std::uint64_t seed = [] {
        std::random_device rd;
        return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
    }();
    std::uint64_t h = seed;
    auto mix = [&h](std::uint64_t v) {
        // Each value is mixed into the result of those before it, so the order of the calls below
        // is part of the key.
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    };
    // Zero and negative zero compare equal but have different bits; they are made one so that
    // equal lines get equal keys.
    auto real = [&mix](double v) { mix(std::bit_cast<std::uint64_t>(v == 0 ? 0.0 : v)); };
    mix(static_cast<std::uint64_t>(a.tool));
    real(a.start.x());
    real(a.start.y());
    real(a.end.x());
    real(a.end.y());
    // The count goes in ahead of the points, so that lists of different lengths do not run into
    // the fields that follow.
    mix(a.points.size());
    for (const QPointF &p : a.points) {
        real(p.x());
        real(p.y());
    }
    real(a.lineWidth);
    real(a.widthEnd);
    mix(static_cast<std::uint64_t>(a.dashStyle));
    real(a.dashGap);
    mix(static_cast<std::uint64_t>(a.headStart));
    mix(static_cast<std::uint64_t>(a.headEnd));
    real(a.headStartSize);
    real(a.headEndSize);
    mix(a.lineCapRound ? 1 : 0);
    real(a.waveAmplitude);
    mix(a.curveTangents.size());
    for (const QPointF &p : a.curveTangents) {
        real(p.x());
        real(p.y());
    }
    return static_cast<std::size_t>(h);
}

// Walks inward from each end that has a head and counts the samples that fall outside the fill
// after the walk has once been inside it. Zero means no break was met between head and body.
int lineNeckGap(const Annotation &a, const PolygonSet &fill) {
    const bool startHead = a.headStart >= 1 && a.headStart <= 4;
    const bool endHead = a.headEnd >= 1 && a.headEnd <= 4;
    if (!startHead && !endHead)
        return 0;
    Polygon poly;
    if (a.tool == Tool::curve) {
        // The plain centre line is used, without jumps, wave or trim, so the samples run where the
        // unshaped line would lie.
        poly = LineCentre::curveSamples(a, 64);
    } else if (a.tool == Tool::leader) {
        for (const QPointF &p : a.points)
            poly.push_back({p.x(), p.y()});
    } else {
        poly = {{a.start.x(), a.start.y()}, {a.end.x(), a.end.y()}};
    }
    if (poly.size() < 2)
        return 0;
    const double L = LineCentre::cumulativeLengths(poly).back();
    if (!(L > 1))
        return 0;
    // A document may hold widths and lengths of millions of points, which would mean millions
    // of samples per end; no real head reaches beyond maxNeckSamples samples (8192 units).
    constexpr int maxNeckSamples = 4096;
    // Width 4 at size 1 scans 60 units, or 30 samples. The 0.48 * L limit keeps the scans from the
    // two ends from meeting in the middle.
    const double scan =
        std::min({std::max(8 * a.lineWidth * std::max({a.headStartSize, a.headEndSize, 1.0}), 60.0),
                  0.48 * L, 2.0 * maxNeckSamples});

    auto count = [&](bool fromEnd) {
        const EndWalk w(poly, fromEnd);
        int gaps = 0;
        bool seenInside = false;
        // Samples lie 2 units apart, the first 2 units in from the end.
        double travelled = 0, next = 2;
        for (std::size_t k = 1; k < w.size() && next <= scan; ++k) {
            const Vec2 u = w.at(k - 1), v = w.at(k);
            const double len = distance(u, v);
            if (len < 1e-6)
                continue;
            // One segment may hold several samples or none; next carries over, so the spacing
            // stays even across corners.
            while (next <= travelled + len && next <= scan) {
                // With 5 units travelled, a segment of 10 and the next sample at 6, the point is a
                // tenth of the way along.
                const Vec2 p = u + (v - u) * ((next - travelled) / len);
                const bool inside = Geo::contains(fill, p);
                if (inside)
                    seenInside = true;
                else if (seenInside)
                    ++gaps;
                next += 2;
            }
            travelled += len;
        }
        return gaps;
    };
    return (startHead ? count(false) : 0) + (endHead ? count(true) : 0);
}

} // namespace pictavo
