#pragma once

#include <QPointF>
#include <array>

namespace pictavo {

struct Annotation;
class TextMetricsCache;

// The text side of text on a path: switching a text's path mode and resampling its free path.
namespace TextPaths {

// Curvature an arc starts with when the text had (almost) none: 60 degrees.
inline constexpr double defaultArcCurvature = 1.0471975511965976;
// Control points between the ends of a resampled path; more would only cost memory.
inline constexpr int maxPointCount = 510;

// The shallow hump a free path starts as over a first line `width` wide (at least 1) whose
// baseline lies `ascender` below `start`: its top 0.16 x width above the baseline.
std::array<QPointF, 3> startingHump(QPointF start, double ascender, double width);

// Switches a text to path mode `mode` (0 straight, 1 free path, 2 arc, other values stored as
// they are): a path turns the box off; a free path without points starts as a hump over the
// first line; an arc without curvature starts at 60 degrees. Anything but a text is left alone.
void applyTextPathModeChange(int mode, Annotation &a, TextMetricsCache &metrics);

// Resamples a text's free path into `count` control points (clamped to 0...maxPointCount)
// between its two ends, evenly spaced by arc length along the current curve; tangents are
// derived again. Only texts in mode 1 whose path is longer than 1 change.
void resamplePath(int count, Annotation &a, TextMetricsCache &metrics);

} // namespace TextPaths
} // namespace pictavo
