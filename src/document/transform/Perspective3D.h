#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <array>
#include <optional>
#include <vector>

namespace pictavo {

// Perspective of flat renderings: a pinhole projector for a rectangle turned by yaw, pitch and
// roll (radians), the projected corner quadrilateral, a 3x3 homography toolkit and an image
// warp onto a quadrilateral. Points are relative to the rectangle's centre; y grows downwards.
namespace Perspective3D {

// A rectangle rotated in 3D and seen through a pinhole camera, scaled back into its own size.
struct Projector {
    double rollCos = 1;
    double rollSin = 0; // -sin(roll)
    double pitchCos = 1;
    double pitchSin = 0;
    double yawCos = 1;
    double yawSin = 0;
    double focal = 1;    // camera distance: 2.4 x the larger side
    double fitScale = 1; // fits the projected corners into the rolled bounding size
    double centerX = 0;  // centre of the projected corners' bounding box
    double centerY = 0;

    // Projects (x, y) at depth z (0 in the rectangle's plane); the result is relative to the
    // centre of the output.
    QPointF map(QPointF p, double z = 0) const;
    // The point before fitting: the raw pinhole projection.
    QPointF project(QPointF p, double z) const;
};

Projector projector(QSizeF size, double yaw, double pitch, double roll);

// The corners (-w/2, -h/2), (w/2, -h/2), (w/2, h/2), (-w/2, h/2), projected and fitted.
std::array<QPointF, 4> projectQuad(QSizeF size, double yaw, double pitch, double roll);

// A 3x3 matrix in row-major order mapping (x, y, 1) to (x'w, y'w, w).
using Matrix3 = std::array<double, 9>;

struct Homography {
    // The mapped point; a point on the horizon (|w| <= 1e-12) maps to (0, 0).
    static QPointF apply(const Matrix3 &h, QPointF p);
};

// The projective map sending (0,0), (1,0), (1,1), (0,1) to q[0], q[1], q[2], q[3]; a
// degenerate quadrilateral falls back to the affine map through q[0], q[1] and q[3].
Matrix3 squareToQuad(const std::array<QPointF, 4> &q);
double det3(const Matrix3 &m);
// The inverse; a matrix whose determinant is within 1e-12 of 0 inverts to the identity.
Matrix3 inv3(const Matrix3 &m);
Matrix3 mul3(const Matrix3 &a, const Matrix3 &b);

struct Warped {
    QImage image; // its device pixel ratio is the source's pixels per point
    QRectF rect;  // where the image lies, in the quad's point space
};

// Resamples `image`, which represents `sourcePointSize` points, so that its corners land on
// `quad`: the image origin (top-left) on quad[0], its top-right on quad[1], bottom-right on
// quad[2] and bottom-left on quad[3] (the corners of projectQuad in the same order). Nothing
// for a quad of other than 4 points, a source width of 0.5 or less, a degenerate quad, an
// output that is not finite or not within (0.5, 40000) pixels on either side, or an output too
// large to allocate.
std::optional<Warped> warp(const QImage &image, QSizeF sourcePointSize,
                           const std::vector<QPointF> &quad);

// Draws the pixels `from` of `image` (all of it when `from` is empty) into `target` through
// `toTarget`, which maps source pixel coordinates to target pixel coordinates: bilinear samples,
// transparent beyond `from`, blended source-over onto what the target holds. Only the target
// pixels whose centres the grown quad covers are visited, so the cost follows the face, not the
// target. Both images must be premultiplied ARGB32. Draws nothing and returns false when the map
// is not finite or not invertible, or a corner of `from` lies on or behind the horizon.
bool blendWarped(QImage &target, const QImage &image, QRect from, const Matrix3 &toTarget);

} // namespace Perspective3D

} // namespace pictavo
