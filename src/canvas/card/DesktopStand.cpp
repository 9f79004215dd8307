/*
 * Builds the desktop stand as polygons and wraps them in one face. solid() models a neck and a
 * foot as boxes, projects their corners, and adds the panel as a seed box. face() builds that
 * geometry once, and its draw step rasterizes it on every paint. The face sorts last, so the depth
 * buffer and not the painting order has to hide what stands behind the panel.
 */
#include "canvas/card/DesktopStand.h"

#include "canvas/card/StandRaster.h"
#include "canvas/layout/FrameHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace pictavo::DesktopStand {

namespace {

struct Point3 {
    double x, y, z;
};

} // namespace

Solid solid(const DeviceFaces::Projection &pr, const QRectF &S, double Pd,
            const std::optional<Color> &finish) {
    using FrameHelpers::frameShade;
    const double W = pr.width, H = pr.height;
    // The screen's top inset, at least 1 point, serves as the frame's width on all four sides; Wf
    // and Hf measure the screen with that frame.
    const double b = std::max(1.0, S.top());
    const double Wf = S.width() + 2 * b, Hf = S.height() + 2 * b;
    const double t = std::max(1.0, 0.008 * Wf), hw = 0.08 * Wf;
    const Color base = finish.value_or(Color::rgba(0.82, 0.824, 0.831));
    const Color neck = frameShade(base, 0.976), footTop = frameShade(base, 0.964);
    const Color footSide = frameShade(footTop, 0.8), footBottom = frameShade(footTop, 0.76);

    // The key is the projector's own perspective factor: it grows as a point comes nearer.
    const double d = pr.proj.focal;
    const auto polygon = [&](std::initializer_list<Point3> pts, Color c) {
        StandRaster::Polygon poly;
        poly.colour = c;
        for (const Point3 &q : pts) {
            const DeviceFaces::Vertex v = pr.vertex(q.x, q.y, q.z);
            poly.points.push_back(v.p);
            // A view depth of 0 gives a key of 1 and a depth of -d gives 0.5. The floor of 0.05 *
            // d caps the key at 20 and keeps points level with or behind the camera from dividing
            // by zero or turning negative.
            poly.keys.push_back(d / std::max(0.05 * d, d - v.z));
        }
        return poly;
    };

    // The neck runs from halfway down the framed screen to the top of the foot, which lies t above
    // the card's bottom edge.
    const double top = H / 2 - Hf / 2, bottom = t - H / 2;
    const double zT = -0.004 * Wf - Pd, zB = -0.09 * Wf - Pd;
    // Corners 0 to 3 go round the top from back left to front left, and 4 to 7 lie at the bottom
    // in the same order. F follows suit, and the face lists below index by it.
    const std::array<Point3, 8> P{{{-hw, top, zT - t / 2},
                                   {hw, top, zT - t / 2},
                                   {hw, top, zT + t / 2},
                                   {-hw, top, zT + t / 2},
                                   {-hw, bottom, zB - t / 2},
                                   {hw, bottom, zB - t / 2},
                                   {hw, bottom, zB + t / 2},
                                   {-hw, bottom, zB + t / 2}}};
    const double fTop = t - H / 2, fBottom = -H / 2;
    // With Wf = 1000 and Pd = 20 the neck's middle goes from z = -24 at its top to -110 at the
    // foot, and the foot spans -150 to about 70.7, reaching ahead of the screen plane.
    const double fBack = zB - 5 * t, fFront = zB + 1.3 * (0.27 * 1.1 * 0.75 * 0.66 * Wf - t);
    const std::array<Point3, 8> F{{{-hw, fTop, fBack},
                                   {hw, fTop, fBack},
                                   {hw, fTop, fFront},
                                   {-hw, fTop, fFront},
                                   {-hw, fBottom, fBack},
                                   {hw, fBottom, fBack},
                                   {hw, fBottom, fFront},
                                   {-hw, fBottom, fFront}}};
    // The neck has five sides here: its underside rests on the foot at the same height and cannot
    // be seen.
    std::vector<StandRaster::Polygon> faces{
        polygon({P[0], P[3], P[7], P[4]}, neck),     polygon({P[2], P[1], P[5], P[6]}, neck),
        polygon({P[4], P[5], P[1], P[0]}, neck),     polygon({P[7], P[6], P[2], P[3]}, neck),
        polygon({P[0], P[1], P[2], P[3]}, neck),     polygon({F[3], F[2], F[6], F[7]}, footSide),
        polygon({F[1], F[0], F[4], F[5]}, footSide), polygon({F[0], F[3], F[7], F[4]}, footSide),
        polygon({F[2], F[1], F[5], F[6]}, footSide), polygon({F[7], F[4], F[5], F[6]}, footBottom),
        polygon({F[0], F[1], F[2], F[3]}, footTop)};

    // The panel with its chin, a box in front of the stand that hides without painting.
    const double chin = std::round(0.13 * S.height());
    const double sTop = H / 2, sBottom = H / 2 - (Hf + chin);
    const Point3 fTL{-W / 2, sTop, 0}, fTR{W / 2, sTop, 0}, fBR{W / 2, sBottom, 0},
        fBL{-W / 2, sBottom, 0};
    const Point3 bTL{-W / 2, sTop, -Pd}, bTR{W / 2, sTop, -Pd}, bBR{W / 2, sBottom, -Pd},
        bBL{-W / 2, sBottom, -Pd};
    const Color none;
    std::vector<StandRaster::Polygon> seed{
        polygon({fTL, fTR, fBR, fBL}, none), polygon({bTL, bTR, bBR, bBL}, none),
        polygon({fTL, fTR, bTR, bTL}, none), polygon({fBL, fBR, bBR, bBL}, none),
        polygon({fTL, fBL, bBL, bTL}, none), polygon({fTR, fBR, bBR, bTR}, none)};

    return {std::move(faces), std::move(seed)};
}

DeviceFaces::Face face(const DeviceFaces::Projection &pr, const QRectF &screenLocal, double Pd,
                       QSizeF canvasSize, const std::optional<Color> &finish) {
    return {std::numeric_limits<double>::max(),
            [stand = solid(pr, screenLocal, Pd, finish), canvasSize](QPainter &p) {
                // When no raster comes back, the stand is left unpainted.
                if (const auto raster =
                        StandRaster::rasterize(stand.faces, stand.seed, canvasSize, 2))
                    StandRaster::draw(p, *raster);
            }};
}

} // namespace pictavo::DesktopStand
