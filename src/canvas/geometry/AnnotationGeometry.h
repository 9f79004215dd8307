#pragma once

#include "document/transform/Perspective3D.h"

#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <array>
#include <optional>

namespace pictavo {

struct Annotation;
struct TextMetrics;

// Where an annotation lies: its flat bounding rectangle in its own unrotated frame (document
// points), the pivot it turns about, its perspective tilt, and the mapping of points between
// that frame and the canvas. Painters, hit testing, handles and export share these; every
// function reads only its arguments.
//
// The tilt works in the perspective kernel's own frame (points relative to the padded box's
// centre, y downward), so the warped drawing, the outline quad and the point mapping agree.
namespace AnnotationGeometry {

// The rectangle a line annotation's drawn silhouette covers, padded for outlines and jumps.
QRectF lineRenderBounds(const Annotation &a);

QRectF annotationBounds(const Annotation &a);
// The box of text set in plain lines (not along a path) from its layout `m`: what
// annotationBounds gives for such text, for a caller that holds the layout already.
QRectF textLinesBounds(const Annotation &a, const TextMetrics &m);
QPointF rotationCenter(const Annotation &a);
// The annotation's turn as drawn: rotation about its pivot, then its flips; the identity when it
// neither turns nor flips.
QTransform turnTransform(const Annotation &a);

struct WarpInfo {
    QRectF bbox; // the bounds padded for strokes, outlines and shadows
    Perspective3D::Projector proj;
};
// The margin the tilt pads the bounds with.
double warpPadding(const Annotation &a);
std::optional<WarpInfo> warpInfo(const Annotation &a);

struct WarpHomography {
    QPointF center;
    Perspective3D::Matrix3 forward; // flat centred coordinates to projected ones
    Perspective3D::Matrix3 inverse;
};
std::optional<WarpHomography> warpHomography(const Annotation &a);

// The canvas corners of a tilted annotation's outline: bottom-left, bottom-right, top-right,
// top-left of the flat outline. Nothing without a tilt.
std::optional<std::array<QPointF, 4>> annotationQuad(const Annotation &a);

// Local frame to canvas: tilt, then flips and rotation about the pivot.
QPointF worldPoint(QPointF p, const Annotation &a);
// Canvas to local frame: the inverse of worldPoint.
QPointF localPoint(QPointF p, const Annotation &a);

// The rotation knob 26 view points outside the middle of the top edge, along the
// annotation's own upward direction, at view magnification `mag`; nothing for tools without a
// knob.
std::optional<QPointF> rotationHandle(const Annotation &a, double mag);

} // namespace AnnotationGeometry
} // namespace pictavo
