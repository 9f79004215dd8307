/*
 * Builds the small solid details of a projected phone as lists of faces, each with a depth key and
 * something to paint: side buttons, bottom openings, and the camera area and mark on the back.
 * Each builder returns an empty list when the style, the thickness or the viewing direction rules
 * its faces out. Outlines are sampled in a flat plane, lifted into the body's space and projected,
 * and walls turned away from the viewer are dropped. The body runs from z = 0 at the front to z =
 * -depth at the back, and a larger key paints later.
 */
#include "canvas/card/PhoneFaces.h"

#include "canvas/card/DeviceMark.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pictavo::PhoneFaces {

using DeviceFaces::FaceList;
using DeviceFaces::fillFace;
using DeviceFaces::meanDepth;
using DeviceFaces::shade;
using DeviceFaces::Vertex;

namespace {

constexpr double pi = std::numbers::pi;

// Four quarter arcs of six samples each, in the order of the corners given.
struct Corner {
    QPointF centre;
    double start, end;
};
// Straight edges come from joining the last sample of one arc to the first of the next. Where two
// arcs share a centre those samples coincide, so the outline can hold edges of no length, which
// the wall loops skip.
std::vector<QPointF> arcs(const std::vector<Corner> &corners, double radius) {
    std::vector<QPointF> out;
    for (const Corner &c : corners)
        for (int j = 0; j <= 5; ++j) {
            const double t = c.start + (c.end - c.start) * j / 5;
            out.emplace_back(c.centre.x() + radius * std::cos(t),
                             c.centre.y() + radius * std::sin(t));
        }
    return out;
}

// A rounded rectangle in a side's (q, z) plane: q from a to b, z from c down to d.
std::vector<QPointF> roundedOutline(double a, double b, double c, double d) {
    // The radius is half the shorter side, which gives a pill; the floor of 0.5 keeps a tiny
    // outline from collapsing to a point.
    double e = std::min((b - a) / 2, (c - d) / 2);
    if (e <= 0.5)
        e = 0.5;
    return arcs({{{b - e, c - e}, 0, pi / 2},
                 {{a + e, c - e}, pi / 2, pi},
                 {{a + e, d + e}, pi, 1.5 * pi},
                 {{b - e, d + e}, 1.5 * pi, 2 * pi}},
                e);
}

// The range from..to is a fraction of the card's height measured from its top; right picks the
// side of the body.
struct Button {
    FrameStyle style;
    bool right;
    double from, to;
};
constexpr Button buttons[] = {
    {FrameStyle::android, true, 0.2, 0.26},    {FrameStyle::android, true, 0.285, 0.4},
    {FrameStyle::iphone, false, 0.199, 0.241}, {FrameStyle::iphone, false, 0.282, 0.352},
    {FrameStyle::iphone, false, 0.382, 0.452}, {FrameStyle::iphone, true, 0.31, 0.42},
};

} // namespace

FaceList sideButtonFaces(const Input &in, double bezel) {
    FaceList faces;
    const double E = in.depth;
    // Written as a negated comparison so that a NaN depth also yields no faces.
    if ((in.style != FrameStyle::iphone && in.style != FrameStyle::android) || !(E > 0.5))
        return faces;
    const auto &pr = in.projection;
    const double W = pr.width, H = pr.height;
    // The strip is centred on half the thickness and is 27 % of it wide: a depth of 40 gives z
    // from -14.6 to -25.4.
    const double c = -E / 2 + 0.135 * E, d = -E / 2 - 0.135 * E;
    const double P = std::max(0.08 * E, 0.18 * bezel);
    // q runs down from the card's top edge, while the projection's y runs up from the centre.
    const auto at = [&](double x, QPointF qz) { return pr.vertex(x, H / 2 - qz.x(), qz.y()); };

    for (const Button &b : buttons) {
        if (b.style != in.style)
            continue;
        const double yTop = b.from * H, yB = b.to * H;
        const std::vector<QPointF> outline = roundedOutline(yTop, yB, c, d);
        const double sideX = b.right ? W / 2 : -W / 2;
        const double capX = b.right ? W / 2 + P : -(W / 2 + P);
        // The small positive limit also drops caps seen almost edge-on, which would project to
        // slivers.
        if (pr.facing(b.right ? 1 : -1, 0, 0) > 0.02) {
            std::vector<Vertex> cap;
            for (const QPointF &o : outline)
                cap.push_back(at(capX, o));
            faces.push_back(fillFace(meanDepth(cap), cap, shade(in.side, 1)));
        }
        const QPointF centre((yTop + yB) / 2, -E / 2);
        const std::size_t n = outline.size();
        for (std::size_t i = 0; i < n; ++i) {
            const QPointF qi = outline[i], qj = outline[(i + 1) % n];
            const double dq = qj.x() - qi.x(), dz = qj.y() - qi.y();
            const QPointF m = (qi + qj) / 2;
            // Both candidates are perpendicular to the edge; the comparison picks the one pointing
            // away from the button's centre, so the order in which the outline runs does not
            // matter.
            QPointF normal = (m.x() - centre.x()) * dz < (m.y() - centre.y()) * dq
                                 ? QPointF(-dz, dq)
                                 : QPointF(dz, -dq);
            const double len = std::hypot(normal.x(), normal.y());
            if (len < 1e-6)
                continue;
            normal /= len;
            // The normal's q part changes sign here because q points down and y points up.
            if (!(pr.facing(0, -normal.x(), normal.y()) > 0.02))
                continue;
            const std::vector<Vertex> wall{at(sideX, qi), at(capX, qi), at(capX, qj),
                                           at(sideX, qj)};
            // Walls turned to the front are lighter: the factor rises from 0.52 for a normal with
            // no forward part to 0.72 for one pointing straight ahead.
            faces.push_back(fillFace(meanDepth(wall), wall,
                                     shade(in.side, 0.52 + 0.2 * std::max(0.0, normal.y()))));
        }
    }

    // The camera key, sunk into the right side: stricter about grazing angles.
    if (in.style == FrameStyle::iphone && pr.facing(1, 0, 0) > 0.06) {
        const std::vector<QPointF> outline = roundedOutline(0.6 * H, 0.7 * H, c, d);
        std::vector<Vertex> outer, inner;
        for (const QPointF &o : outline) {
            outer.push_back(at(W / 2, o));
            inner.push_back(at(W / 2 - 0.06 * E, o));
        }
        const Color rim = shade(in.side, 0.62), well = shade(in.side, 0.42);
        // Rim and well form one face, so sorting cannot separate them and the well is painted over
        // the rim. The outlines are captured by value because the painting runs after this
        // function has returned. The extra depth in the key moves the key's face later among the
        // side faces.
        faces.push_back({E + meanDepth(outer), [outer, inner, rim, well](QPainter &p) {
                             DeviceFaces::fill(p, outer, rim);
                             DeviceFaces::fill(p, inner, well);
                         }});
    }
    return faces;
}

FaceList bottomFaces(const Input &in) {
    FaceList faces;
    const double E = in.depth;
    const auto &pr = in.projection;
    if (in.style != FrameStyle::iphone || !(E > 0.5) || !(pr.facing(0, -1, 0) > 0.05))
        return faces;
    const double W = pr.width, H = pr.height;
    // The openings lie slightly inside the bottom edge, by 4 % of the thickness.
    const double y = -H / 2 + 0.04 * E;
    const auto at = [&](QPointF lz) { return pr.vertex(lz.x() - W / 2, y, lz.y()); };

    // Each end centre serves two quarter arcs, which yields a pill. With W = 400 and a depth of
    // 46.4 the port is 54 wide and about 14.8 high.
    const double hl = 0.135 * W / 2, r = 0.16 * E;
    const QPointF rightEnd(W / 2 + hl - r, -E / 2), leftEnd(W / 2 - hl + r, -E / 2);
    std::vector<Vertex> port;
    for (const QPointF &o : arcs({{rightEnd, 0, pi / 2},
                                  {leftEnd, pi / 2, pi},
                                  {leftEnd, pi, 1.5 * pi},
                                  {rightEnd, 1.5 * pi, 2 * pi}},
                                 r))
        port.push_back(at(o));
    faces.push_back(fillFace(3 * E + meanDepth(port), port, shade(in.side, 0.5), false));

    const double rh = 0.0075 * W;
    // Five holes on each side of the port, in pairs mirrored about 0.5, such as 0.212 and 0.788.
    // The port covers 0.4325 to 0.5675 of the width, so the innermost holes stay clear of it.
    for (const double f : {0.212, 0.25, 0.288, 0.326, 0.363, 0.637, 0.674, 0.712, 0.75, 0.788}) {
        std::vector<Vertex> hole;
        for (int j = 0; j < 18; ++j) {
            const double t = 2 * pi * j / 18;
            hole.push_back(at(QPointF(f * W + rh * std::cos(t), -E / 2 + rh * std::sin(t))));
        }
        faces.push_back(fillFace(3 * E + meanDepth(hole), hole, shade(in.side, 0.35), false));
    }
    return faces;
}

FaceList backFaces(const Input &in, double screenKey) {
    FaceList faces;
    const double E = in.depth;
    const auto &pr = in.projection;
    if (in.style != FrameStyle::iphone || !(E > 0.5))
        return faces;
    const double f = pr.facing(0, 0, -1);
    if (!(f > 0.02))
        return faces;
    const double W = pr.width, H = pr.height;
    const auto at = [&](QPointF l, double z) { return pr.local(l.x(), l.y(), z); };
    const Color side = in.side;
    // Heights of the stacked parts behind the back surface at -E: with E = 40 the plateau lies at
    // -53.6, the lens rims at -62 and the glass at -63.6. Their order has to be kept.
    const double zTop = -1.34 * E, zRim = -1.55 * E, zGlass = -1.59 * E;

    // The camera plateau across the top of the back.
    const double rho = 0.11 * W;
    const double x0 = 0.045 * W, x1 = 0.955 * W, y0 = 0.018 * H, y1 = 0.296 * H;
    const std::vector<QPointF> plateau = arcs({{{x1 - rho, y1 - rho}, 0, pi / 2},
                                               {{x0 + rho, y1 - rho}, pi / 2, pi},
                                               {{x0 + rho, y0 + rho}, pi, 1.5 * pi},
                                               {{x1 - rho, y0 + rho}, 1.5 * pi, 2 * pi}},
                                              rho);
    std::vector<Vertex> top;
    for (const QPointF &o : plateau)
        top.push_back(at(o, zTop));
    // The multiples of E in the keys fix the painting order whatever the tilt, as long as mean
    // depths differ by less than 80 E: plateau walls at 80, its top at 160, lens walls at 240,
    // lens faces and flash at 320.
    faces.push_back(fillFace(160 * E + meanDepth(top), top, shade(side, 0.92)));
    // The centre of the plateau's bounds, as (0.018 + 0.296) / 2 = 0.157. The outward test below
    // relies on it, so it must move with x0, x1, y0 and y1.
    const QPointF middle(0.5 * W, 0.157 * H);
    for (std::size_t i = 0; i < plateau.size(); ++i) {
        const QPointF a = plateau[i], b = plateau[(i + 1) % plateau.size()];
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        const QPointF m = (a + b) / 2;
        // Takes the perpendicular that points away from the middle, as for the buttons; its y is
        // negated for the facing test because card points run downwards.
        QPointF n = dx * (m.y() - middle.y()) > dy * (m.x() - middle.x()) ? QPointF(-dy, dx)
                                                                          : QPointF(dy, -dx);
        const double len = std::hypot(n.x(), n.y());
        if (len < 1e-6)
            continue;
        n /= len;
        if (!(pr.facing(n.x(), -n.y(), 0) > 0.02))
            continue;
        const std::vector<Vertex> wall{at(a, -E), at(a, zTop), at(b, zTop), at(b, -E)};
        faces.push_back(fillFace(80 * E + meanDepth(wall), wall, shade(side, 0.7)));
    }

    // Rings of equal count start at the same angle, so sample k of one lies beside sample k of
    // another and the lens walls can join them by index.
    const auto ring = [&](QPointF centre, double radius, int count, double z) {
        std::vector<Vertex> out;
        for (int k = 0; k < count; ++k) {
            const double t = 2 * pi * k / count;
            out.push_back(at(centre + radius * QPointF(std::cos(t), std::sin(t)), z));
        }
        return out;
    };
    const double R = 0.117 * W;
    for (const QPointF lens : {QPointF(0.797 * W, 0.093 * H), QPointF(0.797 * W, 0.219 * H),
                               QPointF(0.547 * W, 0.157 * H)}) {
        const auto A = ring(lens, R, 30, zTop), B = ring(lens, R, 30, zRim);
        for (int k = 0; k < 30; ++k) {
            // The wall's normal is taken at the middle of its 12 degree step: 6 degrees for k = 0.
            const double t = (k + 0.5) * 2 * pi / 30;
            if (!(pr.facing(std::cos(t), -std::sin(t), 0) > 0.02))
                continue;
            const int j = (k + 1) % 30;
            const std::vector<Vertex> wall{A[k], B[k], B[j], A[j]};
            faces.push_back(fillFace(240 * E + meanDepth(wall), wall, shade(side, 0.6)));
        }
        const auto C = ring(lens, 0.72 * R, 30, zRim), D = ring(lens, 0.5 * R, 30, zGlass);
        const Color rim = shade(side, 0.85);
        // The three discs share one key and are painted from largest to smallest, so rim, dark
        // ring and glass cannot be sorted apart.
        faces.push_back({320 * E + meanDepth(B), [B, C, D, rim](QPainter &p) {
                             DeviceFaces::fill(p, B, rim);
                             DeviceFaces::fill(p, C, Color::rgba(0.05, 0.06, 0.08));
                             DeviceFaces::fill(p, D, Color::rgba(0.1, 0.12, 0.16), false);
                         }});
    }
    const auto flash = ring(QPointF(0.28 * W, 0.105 * H), 0.045 * W, 28, zTop);
    const auto dot = ring(QPointF(0.28 * W, 0.2 * H), 0.03 * W, 28, zTop);
    faces.push_back({320 * E + meanDepth(flash), [flash, dot](QPainter &p) {
                         DeviceFaces::fill(p, flash, Color::rgba(0.95, 0.93, 0.82));
                         DeviceFaces::fill(p, dot, Color::rgba(0.08, 0.08, 0.1));
                     }});

    // The mark in the middle of the back, mirrored so that it reads correctly from behind.
    const QImage mark = f > 0.05 ? deviceMark() : QImage();
    if (!mark.isNull()) {
        // With H = 800 the mark is 65.6 high and about 55.1 wide, from y = 56.8 down to -8.8, so
        // its centre lies a little above the middle of the card.
        const double h = 0.082 * H, half = 0.42 * h;
        const double topY = H / 2 - (0.47 * H - h / 2), bottomY = H / 2 - (0.47 * H + h / 2);
        const std::vector<Vertex> corners{pr.vertex(half, topY, -E), pr.vertex(-half, topY, -E),
                                          pr.vertex(-half, bottomY, -E),
                                          pr.vertex(half, bottomY, -E)};
        std::vector<QPointF> quad;
        for (const Vertex &v : corners)
            quad.push_back(v.p - pr.centre);
        if (const auto placed = Perspective3D::warp(mark, QSizeF(mark.size()), quad)) {
            const QPointF cc = pr.centre;
            faces.push_back({meanDepth(corners) + 0.05, [placed = *placed, cc](QPainter &p) {
                                 DeviceFaces::drawPlaced(p, placed, cc);
                             }});
        }
    }

    // Every back face paints after the card's own face.
    double least = faces.front().z;
    for (const auto &face : faces)
        least = std::min(least, face.z);
    // One lift for all faces keeps their order among themselves. With E = 40, a screenKey of 10
    // and a least key of -30 the lift is 80 and the lowest face ends at 50; a least key of 25 is
    // already above, so only E is added.
    const double lift = E + std::max(0.0, screenKey - least);
    for (auto &face : faces)
        face.z += lift;
    return faces;
}

} // namespace pictavo::PhoneFaces
