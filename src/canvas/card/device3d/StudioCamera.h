#pragma once

#include "canvas/card/device3d/GlDeviceRenderer.h"

#include <QPointF>
#include <QSize>
#include <optional>
#include <vector>

namespace pictavo::device3d {

// The studio's perspective camera and lights for a model of extents W x H x D centred on the
// origin: the camera on +z at 3.2 times the largest extent, its vertical field of view making
// the model's height fill `fill` of the frame; ambient, key and fill lights scaled by the light
// factor. The projection of points into image pixels uses exactly the matrices of the render.
struct StudioCamera {
    double W = 1, H = 1, D = 1;
    double distance = 1;
    double fovDegrees = 30;
    double nearPlane = 0.01, farPlane = 1;
    double lightScale = 1;

    static StudioCamera make(double W, double H, double D, std::optional<double> fill,
                             double lightScale);

    // Widens the field of view (never narrows it) until every world point lies within `fill`
    // of the frame of aspect `aspect` (width / height).
    void fitToFrame(const std::vector<QVector3D> &world, double aspect, double fill);

    QMatrix4x4 view() const;
    QMatrix4x4 projection(double aspect) const;
    // A world point in image pixels (origin top-left, y down); points at or behind the camera
    // count as 0.0001 in front of it.
    QPointF project(const QVector3D &world, QSize size) const;

    FrameSetup frameSetup(QSize size, const QColor &background) const;
};

} // namespace pictavo::device3d
