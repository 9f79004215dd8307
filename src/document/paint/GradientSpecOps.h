#pragma once

// Operations on the gradient records that painting needs: a stop's colour, stops made from a
// colour, the stop list in order, the colour at a position and the Qt gradient stops.

#include "document/Color.h"
#include "document/GradientSpec.h"

#include <QGradient>
#include <optional>
#include <vector>

class QColor;

namespace pictavo {

// The light-appearance system gray (8E8E93) and dark gray (one third white): the fallback paint
// of a gradient that has nothing to show.
Color systemGray();
Color systemDarkGray();

// The stop's colour: the first three `rgba` entries are red, green and blue (0 when missing), the
// fourth is alpha (1 when missing).
Color color(const GradientStop &stop);

// A stop holding the colour's four sRGB components.
GradientStop makeGradientStop(const Color &color, double loc);
// The Qt colour is converted to sRGB first (extended components are kept).
GradientStop makeGradientStop(const QColor &color, double loc);

// The stops by ascending `loc`; stops at equal locations keep their order.
std::vector<GradientStop> sorted(const GradientSpec &spec);

// The colour at a position along the gradient (clamped to 0...1), interpolated linearly between
// the neighbouring stops. No stops: the system gray; one stop: its colour.
Color color(const GradientSpec &spec, double position);

// The gradient as Qt stops over 0...1, in order: locations clamped to 0...1 (a location that is
// not a number reads as 0), a lone stop doubled. Stops at one location stay distinct, a hair
// apart, so that they make a hard edge (Qt keeps only the last of equal positions). None when
// the gradient has no stops.
std::optional<QGradientStops> nsGradient(const GradientSpec &spec);

// The colour for painting, components clamped to 0...1 (a non-finite one reads as 0).
QColor toQColor(const Color &color);

} // namespace pictavo
