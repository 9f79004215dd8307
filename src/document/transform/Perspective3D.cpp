/*
 * Models a flat rectangle turned in space and seen through a pinhole camera, and supplies the 3x3
 * matrix arithmetic for maps between planes. projector stores the rotation terms, projects the
 * corners once and derives the scale and centre that map applies on top of project; projectQuad
 * does this for the four corners. On the matrix side, squareToQuad builds a map, inv3 reverses it
 * and Homography::apply evaluates it, all on the same row-major layout.
 */
#include "document/transform/Perspective3D.h"

#include "foundation/geometry/BoundingBox.h"

#include <algorithm>
#include <cmath>

namespace pictavo::Perspective3D {

// Turns by roll, then pitch, then yaw; the order matters because rotations do not commute. With y
// pointing down, a positive roll runs counter-clockwise on screen: at a quarter turn (1, 0) goes
// to (0, -1).
QPointF Projector::project(QPointF p, double z) const {
    // rollSin holds -sin(roll).
    const double x1 = p.x() * rollCos - p.y() * rollSin;
    const double y1 = p.y() * rollCos + p.x() * rollSin;
    const double y2 = y1 * pitchCos - z * pitchSin;
    const double z2 = z * pitchCos + y1 * pitchSin;
    const double x3 = x1 * yawCos + z2 * yawSin;
    const double z3 = z2 * yawCos - x1 * yawSin;
    // A point behind the camera is held just in front of it instead of flipping sides.
    const double depth = std::max(focal - z3, 0.05 * focal);
    // Above 1 for points nearer than the rectangle's centre: focal 240 and z3 = 40 give 240 / 200
    // = 1.2. The floor on depth caps it at 20.
    const double k = focal / depth;
    return {x3 * k, y2 * k};
}

QPointF Projector::map(QPointF p, double z) const {
    const QPointF q = project(p, z);
    return {fitScale * (q.x() - centerX), fitScale * (q.y() - centerY)};
}

namespace {

std::array<QPointF, 4> corners(QSizeF size) {
    const double w = size.width() / 2;
    const double h = size.height() / 2;
    return {QPointF(-w, -h), QPointF(w, -h), QPointF(w, h), QPointF(-w, h)};
}

} // namespace

Projector projector(QSizeF size, double yaw, double pitch, double roll) {
    Projector pr;
    pr.rollCos = std::cos(roll);
    pr.rollSin = -std::sin(roll);
    pr.pitchCos = std::cos(pitch);
    pr.pitchSin = std::sin(pitch);
    pr.yawCos = std::cos(yaw);
    pr.yawSin = std::sin(yaw);
    const double w = size.width();
    const double h = size.height();
    // Tied to the size, so the same angles give the same foreshortening at any scale.
    pr.focal = 2.4 * std::max(w, h);

    std::array<QPointF, 4> projected = corners(size);
    // Uses project rather than map, since the fit that map needs is computed from these very
    // points. The rotation terms and focal must be set by now.
    for (QPointF &c : projected)
        c = pr.project(c, 0);
    const BoundingBox box = BoundingBox::of(projected).value_or(BoundingBox{});
    // A rectangle turned edge-on projects to almost no width or height; the floors keep the
    // divisions below finite.
    const double rx = std::max(box.width(), 0.001);
    const double ry = std::max(box.height(), 0.001);
    const double rc = std::abs(std::cos(roll));
    const double rs = std::abs(std::sin(roll));
    // Bounding size of the rectangle under roll alone: 200 x 100 at a quarter turn becomes 100 x
    // 200. Taking the smaller ratio keeps the proportions and fits both sides.
    const double rolledW = w * rc + h * rs;
    const double rolledH = w * rs + h * rc;
    pr.fitScale = std::min(rolledW / rx, rolledH / ry);
    pr.centerX = (box.minX + box.maxX) / 2;
    pr.centerY = (box.minY + box.maxY) / 2;
    return pr;
}

std::array<QPointF, 4> projectQuad(QSizeF size, double yaw, double pitch, double roll) {
    const Projector pr = projector(size, yaw, pitch, roll);
    std::array<QPointF, 4> quad = corners(size);
    for (QPointF &c : quad)
        c = pr.map(c, 0);
    return quad;
}

QPointF Homography::apply(const Matrix3 &h, QPointF p) {
    const double x = p.x();
    const double y = p.y();
    // The sign of w is not checked here, so a point beyond the horizon still gets a finite result;
    // blendWarped and warp test the sign themselves.
    const double w = h[6] * x + h[7] * y + h[8];
    const double inverse = std::abs(w) > 1e-12 ? 1 / w : 0;
    return {(h[0] * x + h[1] * y + h[2]) * inverse, (h[3] * x + h[4] * y + h[5]) * inverse};
}

// For (0, 0), (4, 0), (2, 2), (0, 2): sx = -2, sy = 0, den = -4, so g = 0 and h = 1. The corner
// (1, 1) then maps to (4, 4, 2), which is (2, 2). For a parallelogram sx and sy are 0 and the map
// is affine.
Matrix3 squareToQuad(const std::array<QPointF, 4> &q) {
    const double x0 = q[0].x(), y0 = q[0].y(), x1 = q[1].x(), y1 = q[1].y();
    const double x2 = q[2].x(), y2 = q[2].y(), x3 = q[3].x(), y3 = q[3].y();
    const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
    const double sx = x0 - x1 + x2 - x3;
    const double sy = y0 - y1 + y2 - y3;
    const double den = dx1 * dy2 - dy1 * dx2;
    if (std::abs(den) < 1e-12)
        return {x1 - x0, x3 - x0, x0, y1 - y0, y3 - y0, y0, 0, 0, 1};
    const double g = (sx * dy2 - dx2 * sy) / den;
    const double h = (dx1 * sy - dy1 * sx) / den;
    return {
        x1 - x0 + g * x1, x3 - x0 + h * x3, x0, y1 - y0 + g * y1, y3 - y0 + h * y3, y0, g, h, 1};
}

double det3(const Matrix3 &m) {
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
}

// Adjugate over determinant. The identity fallback, which a NaN determinant also reaches, looks
// like a real inverse to the caller, so blendWarped and warp check det3 first.
Matrix3 inv3(const Matrix3 &m) {
    const double det = det3(m);
    if (!(std::abs(det) > 1e-12))
        return {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double k = 1 / det;
    return {(m[4] * m[8] - m[5] * m[7]) * k, (m[2] * m[7] - m[1] * m[8]) * k,
            (m[1] * m[5] - m[2] * m[4]) * k, (m[5] * m[6] - m[3] * m[8]) * k,
            (m[0] * m[8] - m[2] * m[6]) * k, (m[2] * m[3] - m[0] * m[5]) * k,
            (m[3] * m[7] - m[4] * m[6]) * k, (m[1] * m[6] - m[0] * m[7]) * k,
            (m[0] * m[4] - m[1] * m[3]) * k};
}

// The product applies `b` first and `a` second.
Matrix3 mul3(const Matrix3 &a, const Matrix3 &b) {
    Matrix3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
    return r;
}

} // namespace pictavo::Perspective3D
