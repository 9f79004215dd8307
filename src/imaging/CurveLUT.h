#pragma once

#include <vector>

namespace pictavo {

// The lookup table of a master tone curve: `size` samples, entry k being the curve's output for
// the input k / (size − 1) (entry 0 alone for a size of 1; nothing for a size of 0 or less).
//
// The curve is a monotone cubic Hermite interpolation (Fritsch–Carlson) through the control
// points [x, y]: entries that are not exactly two finite numbers are ignored, the rest are
// sorted stably by x. Segment widths are at least 0.000001 so equal x never divides by zero; the
// end tangents are the end secants; an inner tangent is 0 where the neighbouring secants do not
// share a sign, else their mean; tangents are then limited segment by segment (both 0 on a flat
// segment, scaled onto the circle of radius 3 where (a, b) lies outside it). Inputs at or before
// the first point read its y and at or after the last point read its y, both unclamped; inner
// values are clamped to 0 … 1 (a value that overflowed to NaN reads 0). Fewer than two points
// give the identity ramp.
std::vector<double> curveLUT(const std::vector<std::vector<double>> &points, int size);

} // namespace pictavo
