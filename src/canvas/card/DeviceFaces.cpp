/*
 * Supplies the projection, colour and drawing steps that the device face builders share.
 * Projection turns model points into canvas points with a view depth; signedArea() tells which way
 * an outline winds, meanDepth() gives a sort key, and fillFace() packs an outline into a face.
 * Pictures go one of two ways: warpOnto() resamples them for drawPlaced(), while quadTransform()
 * makes a map for drawMapped(). paintFaces() paints in list order, so sortFaces() has to run
 * first.
 */
#include "canvas/card/DeviceFaces.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace pictavo::DeviceFaces {

// The position has perspective, but z is the rotated depth alone; facing() is linear, so it serves
// points as well as directions. The y axis flips here from model upwards to canvas downwards.
Vertex Projection::vertex(double x, double y, double z) const {
    const QPointF q = proj.map(QPointF(x, y), z);
    return {QPointF(centre.x() + q.x(), centre.y() - q.y()), facing(x, y, z)};
}

Vertex Projection::local(double lx, double ly, double z) const {
    return vertex(lx - width / 2, height / 2 - ly, z);
}

// Applies roll, then pitch, then yaw, and keeps only the depth. Without a tilt the result is nz,
// and the card's centre stays at depth 0 under any tilt.
double Projection::facing(double nx, double ny, double nz) const {
    // The projector's own rotation (rollSin holds -sin(roll)), without the camera.
    const double x1 = nx * proj.rollCos - ny * proj.rollSin;
    const double y1 = ny * proj.rollCos + nx * proj.rollSin;
    const double z2 = nz * proj.pitchCos + y1 * proj.pitchSin;
    return z2 * proj.yawCos - x1 * proj.yawSin;
}

Projection projection(double width, double height, QPointF centre, double yaw, double pitch,
                      double roll) {
    return {Perspective3D::projector(QSizeF(width, height), yaw, pitch, roll), centre, width,
            height};
}

// An empty list gives 0 instead of a division by zero.
double meanDepth(const std::vector<Vertex> &vertices) {
    if (vertices.empty())
        return 0;
    double sum = 0;
    for (const Vertex &v : vertices)
        sum += v.z;
    return sum / double(vertices.size());
}

// Shoelace sum around the closed outline. The top-left, bottom-left, bottom-right and top-right
// corners of a 10 x 10 square give -200, the visible winding, and the opposite order gives 200. An
// outline seen edge-on comes near 0, which the -0.5 limit also drops.
double signedArea(const std::vector<Vertex> &vertices) {
    double sum = 0;
    const std::size_t n = vertices.size();
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF a = vertices[i].p;
        const QPointF b = vertices[(i + 1) % n].p;
        sum += a.x() * b.y() - a.y() * b.x();
    }
    return sum;
}

Color shade(const Color &c, double factor) {
    return Color::rgba(c.red * factor, c.green * factor, c.blue * factor, 1);
}

QColor qColor(const Color &c) {
    // shade() can yield components above 1, such as 0.9 * 1.25 = 1.125, which are cut to 1 only
    // here.
    return QColor::fromRgbF(
        float(std::clamp(c.red, 0.0, 1.0)), float(std::clamp(c.green, 0.0, 1.0)),
        float(std::clamp(c.blue, 0.0, 1.0)), float(std::clamp(c.alpha, 0.0, 1.0)));
}

void fill(QPainter &p, const std::vector<Vertex> &vertices, const Color &c, bool stroke) {
    if (vertices.empty())
        return;
    QPainterPath path(vertices.front().p);
    for (std::size_t i = 1; i < vertices.size(); ++i)
        path.lineTo(vertices[i].p);
    path.closeSubpath();
    const QColor colour = qColor(c);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, colour);
    if (stroke)
        p.strokePath(path, QPen(colour, 1));
    p.restore();
}

Face fillFace(double z, std::vector<Vertex> vertices, Color c, bool stroke) {
    // The face owns its vertices, so a caller that moves its list in must work out z in an earlier
    // statement.
    return {z, [vertices = std::move(vertices), c, stroke](QPainter &p) {
                fill(p, vertices, c, stroke);
            }};
}

void drawPlaced(QPainter &p, const Perspective3D::Warped &placed, QPointF cc) {
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(cc + placed.rect.topLeft(), placed.rect.size()), placed.image);
    p.restore();
}

std::optional<Perspective3D::Warped> warpOnto(const QImage &image, QSizeF sourcePointSize,
                                              const Projection &pr,
                                              const std::array<Vertex, 4> &corners) {
    // The corners are made relative to the card's centre, which drawPlaced() adds back as cc, so
    // both need the same centre.
    std::vector<QPointF> quad;
    for (const Vertex &v : corners)
        quad.push_back(v.p - pr.centre);
    return Perspective3D::warp(image, sourcePointSize, quad);
}

std::optional<QTransform> quadTransform(QSizeF source, const std::array<QPointF, 4> &quad) {
    if (!(source.width() > 0.5) || !(source.height() > 0.5))
        return std::nullopt;
    const QPolygonF from{QPointF(0, 0), QPointF(source.width(), 0),
                         QPointF(source.width(), source.height()), QPointF(0, source.height())};
    const QPolygonF to{quad[0], quad[1], quad[2], quad[3]};
    for (const QPointF &q : quad)
        if (!std::isfinite(q.x()) || !std::isfinite(q.y()))
            return std::nullopt;
    QTransform map;
    if (!QTransform::quadToQuad(from, to, map) || !map.isInvertible())
        return std::nullopt;
    // Every corner in front of the horizon, all on the same side.
    for (const QPointF &c : from) {
        // w is the corner's homogeneous weight and equals m33 at the origin, so the test asks for
        // w / m33 above 1e-9. With m33 = 1 and m13 = -0.01, a source 50 wide passes with 0.5 at
        // its right edge, while one 100 wide reaches 0 and is refused. As w is linear, four good
        // corners vouch for the whole rectangle.
        const double w = map.m13() * c.x() + map.m23() * c.y() + map.m33();
        if (!(w * map.m33() > 1e-9 * map.m33() * map.m33()))
            return std::nullopt;
    }
    return map;
}

namespace {

// The mapped image drawn straight into the painter's image by our own resampler, when nothing
// the painter holds (a clip, an opacity, another blend) asks for Qt's: Qt's perspective image
// drawing costs several times as much per pixel.
bool drawMappedDirect(QPainter &p, const QImage &image, QSizeF source, const QTransform &map,
                      const QRect &from) {
    QPaintDevice *device = p.device();
    if (!device || device->devType() != QInternal::Image || p.hasClipping() ||
        p.opacity() != 1 || p.compositionMode() != QPainter::CompositionMode_SourceOver ||
        image.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    auto *target = static_cast<QImage *>(device);
    // Writing through bits() of a shared image would detach it from the buffer the painter
    // draws into.
    if (!target->isDetached() || target->format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QRect part = from.isValid() ? from.intersected(image.rect()) : image.rect();
    if (part.isEmpty() || !(source.width() > 0) || !(source.height() > 0))
        return false;
    // Source pixels to the face's points (as drawImage maps the part onto the source rectangle),
    // then through the face's map and the painter's own.
    const double sx = source.width() / part.width(), sy = source.height() / part.height();
    // Shifts the part's corner to the origin as it scales: for a part 200 pixels wide starting at
    // 100 and a source 50 points wide, sx is 0.25, so pixel 100 maps to 0 and pixel 300 to 50.
    const QTransform toPoints(sx, 0, 0, sy, -part.left() * sx, -part.top() * sy);
    const QTransform m = toPoints * map * p.deviceTransform();
    // QTransform multiplies row vectors, so its elements are listed column by column: each group
    // of three gives x, y or the weight.
    return Perspective3D::blendWarped(
        *target, image, part,
        {m.m11(), m.m21(), m.m31(), m.m12(), m.m22(), m.m32(), m.m13(), m.m23(), m.m33()});
}

} // namespace

void drawMapped(QPainter &p, const QImage &image, QSizeF source, const QTransform &map,
                const QRect &from) {
    if (drawMappedDirect(p, image, source, map, from))
        return;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Combined with the painter's present transform rather than replacing it, as in the direct
    // route.
    p.setTransform(map, true);
    if (from.isValid())
        p.drawImage(QRectF(QPointF(0, 0), source), image, QRectF(from));
    else
        p.drawImage(QRectF(QPointF(0, 0), source), image);
    p.restore();
}

// Stability matters for faces that share the largest key, which keep the order they were added in.
// Keys must not be NaN, as the comparison would no longer be a valid ordering.
void sortFaces(FaceList &faces) {
    std::stable_sort(faces.begin(), faces.end(),
                     [](const Face &a, const Face &b) { return a.z < b.z; });
}

void paintFaces(QPainter &p, const FaceList &faces) {
    // A face without a draw step is skipped, since calling an empty std::function throws.
    for (const Face &f : faces)
        if (f.draw)
            f.draw(p);
}

} // namespace pictavo::DeviceFaces
