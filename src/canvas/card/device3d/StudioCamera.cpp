/*
 * Places a camera on the z axis in front of a centred model and derives the render's matrices and
 * lights, and the pixel position of points, from one set of fields. Build it with make, then call
 * fitToFrame if needed before asking for anything else, because a wider field of view changes both
 * the projection and the projected points.
 */
#include "canvas/card/device3d/StudioCamera.h"

#include "canvas/card/device3d/DeviceShading.h"

#include <algorithm>
#include <cmath>

namespace pictavo::device3d {

StudioCamera StudioCamera::make(double W, double H, double D, std::optional<double> fill,
                                double lightScale) {
    StudioCamera c;
    c.W = W;
    c.H = H;
    c.D = D;
    const double M = std::max({W, H, D});
    c.distance = 3.2 * M;
    const double f = fill.value_or(0.82);
    // Half the visible height at the origin is H / (2f), seen from the camera distance. For W = 1,
    // H = 2, D = 0.1 and the default fill, the distance is 6.4 and the angle about 21.6 degrees.
    c.fovDegrees = 2 * std::atan(H / (2 * f * c.distance)) * 180 / M_PI;
    c.nearPlane = std::max(c.distance - 3 * M, 0.01);
    c.farPlane = c.distance + 3 * M;
    c.lightScale = lightScale;
    return c;
}

void StudioCamera::fitToFrame(const std::vector<QVector3D> &world, double aspect, double fill) {
    // Works on the tangent of the half angle, starting from the current one so the view can only
    // widen. With distance 10, aspect 1.5 and fill 0.8, the point (3, 1, 0) needs max(2, 1) / 8 =
    // 0.25, about 28 degrees.
    double t = std::tan(fovDegrees * M_PI / 360);
    for (const QVector3D &p : world) {
        const double z = p.z() - distance; // camera space: the camera at (0, 0, d) looking down -z
        const double depth = z < -0.0001 ? -z : 0.0001;
        const double need =
            std::max(std::abs(p.x()) / aspect, std::abs(double(p.y()))) / (fill * depth);
        t = std::max(t, need);
    }
    fovDegrees = 2 * std::atan(t) * 180 / M_PI;
}

QMatrix4x4 StudioCamera::view() const {
    QMatrix4x4 v;
    v.translate(0, 0, float(-distance));
    return v;
}

QMatrix4x4 StudioCamera::projection(double aspect) const {
    QMatrix4x4 p;
    p.perspective(float(fovDegrees), float(aspect), float(nearPlane), float(farPlane));
    return p;
}

QPointF StudioCamera::project(const QVector3D &world, QSize size) const {
    // Single precision, like the GPU's own transform.
    const float k = 1.0f / std::tan(float(fovDegrees * M_PI / 360));
    const float a = float(size.width()) / float(std::max(size.height(), 1));
    const QVector3D cam = view().map(world);
    const float depth = cam.z() < -0.0001f ? -cam.z() : 0.0001f;
    const float x = float(size.width()) * (0.5f + 0.5f * (k / a) * cam.x() / depth);
    // Flipped because camera y points up and image y down; the world origin lands at the image
    // centre.
    const float y = float(size.height()) * (1.0f - (0.5f + 0.5f * k * cam.y() / depth));
    return {x, y};
}

FrameSetup StudioCamera::frameSetup(QSize size, const QColor &background) const {
    FrameSetup s;
    s.size = size;
    s.view = view();
    s.projection = projection(double(size.width()) / std::max(size.height(), 1));
    s.cameraPosition = QVector3D(0, 0, float(distance));
    s.background = background;
    const double k = Shading::radiancePerIntensity * lightScale;
    s.ambient = Shading::ambientIntensity * k;
    s.key = {QVector3D(float(-0.5 * W), float(2.2 * H), float(H + 6 * D)).normalized(),
             Shading::keyIntensity * k};
    s.fill = {QVector3D(float(W), float(0.4 * H), float(H + 5 * D)).normalized(),
              Shading::fillIntensity * k};
    s.environment = Shading::environmentIntensity * lightScale;
    return s;
}

} // namespace pictavo::device3d
