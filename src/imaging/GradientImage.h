#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSize>

namespace pictavo {

// Gradient images of a given pixel size, for masks and fades (the generators behind the
// halftone fade and the contact and cast shadows), in ARGB32_Premultiplied.
//
// Formulas, at each pixel centre p = (x + ½, y + ½) (origin top-left, y down):
//   linear:        t = clamp((p − p0)·(p1 − p0) / |p1 − p0|², 0, 1)   (colour0 at p0,
//                  colour1 at p1, constant beyond; p0 = p1 gives colour1 everywhere)
//   smoothLinear:  as linear with t replaced by t²(3 − 2t)
//   radial:        t = clamp((|p − centre| − r0) / (r1 − r0), 0, 1)   (r1 = r0 gives colour0
//                  inside r0 and colour1 outside)
// The colour is colour0 + t·(colour1 − colour0) on the straight sRGB components and alpha,
// then premultiplied. Sizes that are empty or above maxPixels give a null image (logged).
class GradientImage {
public:
    static constexpr long long maxPixels = 100'000'000;

    static QImage linear(QSize size, QPointF p0, QPointF p1, const QColor &colour0,
                         const QColor &colour1);
    static QImage smoothLinear(QSize size, QPointF p0, QPointF p1, const QColor &colour0,
                               const QColor &colour1);
    static QImage radial(QSize size, QPointF centre, double r0, double r1, const QColor &colour0,
                         const QColor &colour1);
};

} // namespace pictavo
