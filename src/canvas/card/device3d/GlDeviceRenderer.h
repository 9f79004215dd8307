#pragma once

#include "canvas/card/device3d/SceneGraph.h"

#include <QColor>
#include <QImage>
#include <QMatrix4x4>
#include <QSize>
#include <memory>
#include <optional>
#include <vector>

namespace pictavo::device3d {

// One geometry placed in the world.
struct DrawItem {
    QMatrix4x4 model;
    std::shared_ptr<const Geometry> geometry;
};

struct DirectionalLight {
    QVector3D towardsLight; // unit vector from the scene to the light
    double radiance = 0;
};

struct FrameSetup {
    QSize size;
    QMatrix4x4 view, projection;
    QVector3D cameraPosition;
    QColor background = Qt::transparent;
    double ambient = 0;
    DirectionalLight key, fill; // the key light casts the shadow
    double environment = 0;
    float sceneRadius = 1; // the posed model lies within this distance of the origin
};

// The offscreen OpenGL 3.3 core renderer of the mock-ups: one context on an offscreen surface,
// made on first use on the main thread and kept; a 4-sample framebuffer blitted into a plain
// one and read back. Not thread-safe: the main thread only.
class GlDeviceRenderer {
public:
    // The shared renderer; nullptr when no OpenGL 3.3 core context can be made (decided once).
    static GlDeviceRenderer *shared();
    // Tests: behave as a machine without OpenGL while set.
    static void setUnavailableForTesting(bool unavailable);

    // The rendered frame, or none when the framebuffer cannot be made.
    std::optional<QImage> render(const FrameSetup &setup, const std::vector<DrawItem> &items);

    // GL errors KHR_debug reported since the context was made.
    int glErrors() const;

    ~GlDeviceRenderer();

private:
    GlDeviceRenderer();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace pictavo::device3d
