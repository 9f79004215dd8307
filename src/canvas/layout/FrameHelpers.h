#pragma once

#include "document/Color.h"

#include <QPointF>
#include <array>
#include <cstdint>
#include <vector>

namespace pictavo {

// Small helpers shared by the window and device bodies, the inset matte and the 3D faces of the
// framed card. None reads any canvas state.
namespace FrameHelpers {

// Colours are sRGB; tint and shade return opaque colours.
// True when 0.299 r + 0.587 g + 0.114 b exceeds 0.5 (exactly 0.5 is dark).
bool frameColorIsLight(const Color &c);
// Each component moved towards 1 by `amount` (unclamped).
Color frameTint(const Color &c, double amount);
// Each component multiplied by `factor`, capped at 1 (no lower clamp).
Color frameShade(const Color &c, double factor);

// The outline of a rounded rectangle w x d with corner radius r (capped at half the shorter
// side), origin at its top-left, y downward: 17 samples per quarter arc, 68 points in all given
// in reverse order (the first is (0, d - rr)); a radius under 0.5 gives the four corners
// clockwise from (0, 0).
std::vector<QPointF> roundedRectOutline(double width, double depth, double radius);

// The convex hull (monotone chain), lower chain then upper chain; collinear points on the hull's
// edges are dropped. Fewer than three points come back unchanged; points that are not finite take
// no part.
std::vector<QPointF> convexHull(const std::vector<QPointF> &points);

// A convex outline (either winding) grown outwards by `d`, its corners bevelled: the area that
// filling it and stroking it with a pen 2 d wide (bevel joins) cover together, as one polygon.
// Fewer than three points come back unchanged.
std::vector<QPointF> grownConvex(const std::vector<QPointF> &outline, double d);

// A strip of RGBA pixels resampled linearly to `length` pixels (channels truncated).
using Pixel = std::array<std::uint8_t, 4>;
std::vector<Pixel> resizeStrip(const std::vector<Pixel> &strip, int length);

// A CSS font weight (100...900) on the document's weight scale, taking the nearest named weight:
// below 150 the thinnest, 850 and above the heaviest.
double nsWeight(double cssWeight);

} // namespace FrameHelpers

} // namespace pictavo
