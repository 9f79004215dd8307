/*
 * Repairs the pose and display of device models by changing a node tree in place. The two
 * straighten functions carry a node's world matrix into the root's space, apply a fixed turn there
 * and carry it back, so the root's own placement does not matter. The tablet steps depend on
 * order: injectConcentricIPadScreen measures the body lying flat in x and z, so it has to run
 * before orientIPad, which then moves the new plane along with the root's other children.
 */
#include "canvas/card/device3d/DeviceFixups.h"

#include <algorithm>
#include <cmath>

namespace pictavo::device3d::DeviceFixups {

namespace {

// Columns of a 4 x 4 matrix, as the model corrections are written down.
QMatrix4x4 fromColumns(const std::array<std::array<float, 4>, 4> &c) {
    // The QMatrix4x4 constructor takes its values row by row, so the indices are swapped here:
    // c[3][1], the y translation, lands in row 1, column 3.
    return QMatrix4x4(c[0][0], c[1][0], c[2][0], c[3][0], c[0][1], c[1][1], c[2][1], c[3][1],
                      c[0][2], c[1][2], c[2][2], c[3][2], c[0][3], c[1][3], c[2][3], c[3][3]);
}

Node *findLid(Node &n, const Node &root) {
    // A node without a bounding box is passed over, but its children are still searched.
    if (const auto b = subtreeBBox(n, root); b && b->max.y() > 200 && b->max.z() < -100)
        return &n;
    for (const auto &c : n.children())
        if (Node *lid = findLid(*c, root))
            return lid;
    return nullptr;
}

} // namespace

QMatrix4x4 macBookLidMatrix() {
    // The last column keeps the hinge line fixed: y = -6, z = -159 gives y = -5.64 + 54.38 - 54.74
    // = -6.
    return fromColumns({{{1, 0, 0, 0},
                         {0, 0.9396926f, 0.3420201f, 0},
                         {0, -0.3420201f, 0.9396926f, 0},
                         {0, -54.743038f, -7.5367432f, 1}}});
}

QMatrix4x4 iMacScreenMatrix() {
    // The line x = 11, y = 121 stays put: x becomes 10.83 + 21.01 - 20.84 = 11.
    return fromColumns({{{0.98480773f, -0.17364816f, 0, 0},
                         {0.17364816f, 0.98480773f, 0, 0},
                         {0, 0, 1, 0},
                         {-20.844311f, 3.7483978f, 0, 1}}});
}

void straightenMacBookScreen(Node &root) {
    Node *lid = findLid(root, root);
    if (!lid)
        return;
    // The root's space is the world of the detached copy.
    const QMatrix4x4 rootInv = root.worldTransform().inverted();
    const QMatrix4x4 world = rootInv * lid->worldTransform();
    lid->setWorldTransform(root.worldTransform() * macBookLidMatrix() * world);
}

void straightenIMacScreen(Node &root) {
    const QMatrix4x4 rootWorld = root.worldTransform();
    const QMatrix4x4 rootInv = rootWorld.inverted();
    for (Node *n : root.walk())
        if (n->geometry && n->name.rfind("Screen_", 0) == 0)
            n->setWorldTransform(rootWorld * iMacScreenMatrix() * rootInv * n->worldTransform());
}

std::optional<ExtentsXZ> nodeBBoxXZ(const Node &root, const std::string &name) {
    std::optional<ExtentsXZ> out;
    for (const Node *n : root.walk()) {
        // Nodes without vertices are skipped, so the 1e30 start values never reach a caller.
        if (!n->geometry || n->name != name || n->geometry->positions.empty())
            continue;
        const QMatrix4x4 m = transformBetween(*n, root);
        ExtentsXZ e{1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f};
        for (const QVector3D &p0 : n->geometry->positions) {
            const QVector3D p = m.map(p0);
            e.x0 = std::min(e.x0, p.x());
            e.x1 = std::max(e.x1, p.x());
            e.z0 = std::min(e.z0, p.z());
            e.z1 = std::max(e.z1, p.z());
            e.ymin = std::min(e.ymin, p.y());
            e.ymax = std::max(e.ymax, p.y());
        }
        out = e; // the last match replaces earlier ones
    }
    return out;
}

std::shared_ptr<Node> roundedRectPlaneXZ(float x0, float x1, float z0, float z1, float y,
                                         float radius) {
    // A 100 x 10 plane asked for radius 9 gets 5, which keeps the corner arcs from overlapping.
    const float r = std::min(std::min(z1 - z0, x1 - x0) / 2, radius);
    auto g = std::make_shared<Geometry>();
    g->positions.emplace_back((x0 + x1) / 2, y, (z0 + z1) / 2);
    const std::array<std::pair<QVector2D, float>, 4> arcs{{{{x1 - r, z0 + r}, -90.f},
                                                           {{x1 - r, z1 - r}, 0.f},
                                                           {{x0 + r, z1 - r}, 90.f},
                                                           {{x0 + r, z0 + r}, 180.f}}};
    for (const auto &[c, start] : arcs)
        for (int j = 0; j <= 16; ++j) {
            const float a = float((start + 90.f * float(j) / 16) * M_PI / 180);
            g->positions.emplace_back(c.x() + r * std::cos(a), y, c.y() + r * std::sin(a));
        }
    Element e;
    // Index 0 is the centre and 1 to 68 are the outline, four arcs of 17 points. The loop ends
    // with triangle (0, 67, 68), and the one after it closes the ring.
    for (std::uint32_t j = 1; j <= 67; ++j)
        e.indices.insert(e.indices.end(), {0, j, j + 1});
    e.indices.insert(e.indices.end(), {0, 68, 1});
    g->elements.push_back(std::move(e));
    g->materials.push_back(std::make_shared<const Material>());
    auto node = std::make_shared<Node>();
    node->geometry = g;
    return node;
}

void injectConcentricIPadScreen(Node &root, bool portrait) {
    const auto b = nodeBBoxXZ(root, "Object_7");
    if (!b)
        return;
    // Measured before the geometry is cleared, since nodeBBoxXZ ignores nodes without one.
    const auto s = nodeBBoxXZ(root, "Object_9");
    for (Node *n : root.walk())
        if (n->name == "Object_9" || n->name == "Object_10")
            n->geometry = nullptr;
    // orientIPad turns -y into +z, so half a unit below the lowest y puts the plane in front of
    // both body and old display.
    const float y = std::min(b->ymin, s ? s->ymin : b->ymin) - 0.5f;
    auto plane = roundedRectPlaneXZ(b->x0 + (portrait ? 14.f : 15.f), b->x1 - 15, b->z0 + 15,
                                    b->z1 - (portrait ? 15.f : 14.f), y, 9);
    plane->name = "Object_9";
    root.addChild(plane);
}

void orientIPad(Node &root, bool portrait) {
    auto pivot = std::make_shared<Node>();
    const float a = portrait ? 0.f : float(M_PI / 2);
    const float c = std::cos(a), s = std::sin(a);
    // Columns (cos a, sin a, 0), (0, 0, -1), (-sin a, cos a, 0): -90 degrees about x, then a
    // about z.
    pivot->transform = fromColumns({{{c, s, 0, 0}, {0, 0, -1, 0}, {-s, c, 0, 0}, {0, 0, 0, 1}}});
    for (auto &child : root.takeChildren())
        pivot->addChild(std::move(child));
    root.addChild(pivot);
}

} // namespace pictavo::device3d::DeviceFixups
