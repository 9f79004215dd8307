#pragma once

#include <QImage>
#include <QPointF>

namespace pictavo {

// Halftone screens: an image re-drawn as one ink (black on white) or four CMYK inks.
//
// Formulas (our own). Every pixel is read as its colour composited over white (a transparent
// pixel is white and gets no ink); its darkness is d = 1 − (0.2126 r + 0.7152 g + 0.0722 b) on
// the sRGB-encoded values. Pixel centres p = (x + ½, y + ½) − centre (pixel coordinates, origin
// top-left, y down) are turned into screen coordinates u = p·e₁ / w, v = p·e₂ / w with
// e₁ = (cos θ, −sin θ), e₂ = (sin θ, cos θ): the lattice turns counter-clockwise on screen by θ
// (radians) and repeats every w pixels (the screen width; at least 2). Each screen compares a
// distance q in cell units with an ink extent ρ(d) chosen so that, on a flat area, the inked
// fraction of every cell is d; the edge is a ramp of s pixels centred on the exact edge,
// s = max(1, (1 − sharpness) × w/2) (sharpness 0 … 1):
//   ink = clamp((ρ(d) − q) · w/s + ½, 0, 1),  and exactly 0 for d = 0, exactly 1 for d = 1.
// (The centred ramp keeps the inked area at d wherever the ink is wider than the ramp; the
// thinnest lines and smallest dots come out slightly heavier, never lighter.)
//
//   dot:      q = distance from (u, v) to the centre of its lattice cell; ρ(d) = the radius of
//             the disc whose part inside the unit cell has area d (πρ² up to ρ = ½, then the
//             disc minus the four caps outside the cell): round dots that merge into a
//             chequer of holes.
//   line:     q = |fract(v) − ½|, ρ(d) = d / 2: lines along e₁, d·w thick.
//   circular: q = |fract(|p| / w) − ½|, ρ(d) = d / 2: rings around the centre (no angle).
//   hatched:  two line screens, along e₁ and along e₂, each of darkness 1 − √(1 − d), inked
//             where either is (1 − (1 − i₁)(1 − i₂)): a cross-hatch of total ink d.
// The mono screens give grey g = 1 − ink, opaque.
//
//   cmyk:     c₀ = 1 − r, m₀ = 1 − g, y₀ = 1 − b; k = min(c₀, m₀, y₀); K = gcr·k;
//             C = c₀ − ucr·k, M = m₀ − ucr·k, Y = y₀ − ucr·k (clamped to 0 … 1); four dot
//             screens at θ + 15° (C), θ + 75° (M), θ (Y) and θ + 45° (K); the inks multiply:
//             r = (1 − iC)(1 − iK), g = (1 − iM)(1 − iK), b = (1 − iY)(1 − iK), opaque.
//
// The result has the input's size, in ARGB32_Premultiplied (or RGBA8888_Premultiplied when the
// input is in it). The centre is clamped to ±1e9 pixels, the width to 2 … 1e6.
class HalftoneScreen {
public:
    struct Params {
        QPointF centre;
        double width = 6.0;
        double angle = 0.0; // radians
        double sharpness = 0.7;
    };

    static QImage dot(const QImage &image, const Params &params);
    static QImage line(const QImage &image, const Params &params);
    static QImage circular(const QImage &image, const Params &params);
    static QImage hatched(const QImage &image, const Params &params);
    static QImage cmyk(const QImage &image, const Params &params, double gcr = 1.0,
                       double ucr = 0.5);

    // ρ of the dot screen: the radius (in cell units) of the centred disc whose part inside the
    // unit cell has area d (0 … 1).
    static double dotRadius(double darkness);
};

} // namespace pictavo
