#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <cstdint>

namespace pictavo {

struct Annotation;
struct PaintCall;

// Numbered badges: circle, rounded square or a balloon with a tail, with up to two rings
// outside the body and a centred label.
namespace CounterPainter {

void drawCounter(const PaintCall &call);

// The badge outline for the shape, scale and corners (non-zero fill).
QPainterPath counterBadgePath(const Annotation &a);

// The centred label (number and suffix) as glyph outlines, its font shrunk to fit a wide
// label (non-zero fill).
QPainterPath counterLabelPath(const Annotation &a);

// Digits; Roman numerals (style 1, 1...3999); letters A, B, ... Z, AA (style 2) or lower case
// (style 3) for n >= 1; digits otherwise.
QString counterNumberString(std::int64_t n, std::int64_t style);

// The default balloons, tail hanging below to the left.
QPainterPath counterBalloonPath(const QRectF &rect, bool yDown);
QPainterPath counterSquareBalloonPath(const QRectF &rect, double radius, bool yDown);
// Balloon outline of shapes 2 and 3 with the default tail or a tail to calloutTail; no tail
// when the tip lies inside the body or the bases are less than a point apart.
QPainterPath counterBalloonBadge(const Annotation &a, const QRectF &rect, double corner);

} // namespace CounterPainter
} // namespace pictavo
