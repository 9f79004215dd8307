#pragma once

#include "canvas/card/device3d/SceneGraph.h"

#include <memory>
#include <optional>
#include <string>

namespace pictavo::device3d {

// Corrections made to a model copy before it carries a screenshot: the laptop's lid re-tilted
// about its hinge, the desktop's display straightened, the tablet given a display concentric
// with its body and stood up in portrait or landscape. Lengths are in the model files' units.
namespace DeviceFixups {

// The lid (the first node, parents before children, whose subtree reaches above y = 200 and
// lies wholly behind z = -100) turned by 20 degrees about the hinge line (y = -6, z = -159).
void straightenMacBookScreen(Node &root);
// Every node named "Screen_..." with a geometry turned by -10 degrees about the line parallel to
// z through x = 11, y = 121.
void straightenIMacScreen(Node &root);
// The matrices of both corrections, in the root's space.
QMatrix4x4 macBookLidMatrix();
QMatrix4x4 iMacScreenMatrix();

struct ExtentsXZ {
    float x0, x1, z0, z1, ymin, ymax;
};
// The vertex extents of the last node named exactly `name` that has vertices, in the root's
// space; none without one.
std::optional<ExtentsXZ> nodeBBoxXZ(const Node &root, const std::string &name);

// A flat rounded rectangle in the plane y: a centre and 68 outline points fanned into 68
// triangles; the radius is at most half the shorter side.
std::shared_ptr<Node> roundedRectPlaneXZ(float x0, float x1, float z0, float z1, float y,
                                         float radius);

// Replaces the tablet's display ("Object_9", "Object_10" cleared) by a plane inset in the body
// ("Object_7"), named "Object_9"; nothing changes without the body.
void injectConcentricIPadScreen(Node &root, bool portrait);
// Stands the model up (-90 degrees about x) and turns it to landscape (90 degrees about z).
void orientIPad(Node &root, bool portrait);

} // namespace DeviceFixups
} // namespace pictavo::device3d
