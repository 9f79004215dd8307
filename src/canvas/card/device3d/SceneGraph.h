#pragma once

#include <QColor>
#include <QImage>
#include <QMatrix4x4>
#include <QVector2D>
#include <QVector3D>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pictavo::device3d {

// How a material is shaded: lit by the studio lights, or its colour shown as it is.
enum class LightingModel { lit, constant };
// Which faces a material draws.
enum class FaceCulling { back, none, front };

struct Material {
    std::string name;
    QColor diffuse{204, 204, 204};
    std::optional<QImage> texture; // replaces the diffuse colour when present
    bool clampTexture = false;
    double roughness = 0.5;
    double metalness = 0;
    LightingModel lighting = LightingModel::lit;
    FaceCulling culling = FaceCulling::back;
};

// Indices of triangles (three per face) drawn with one material of the geometry.
struct Element {
    std::vector<std::uint32_t> indices;
    std::size_t material = 0;
};

// Vertex sources and elements: the positions are the vertex source; normals and texture
// coordinates, when present, have one entry per position.
struct Geometry {
    std::vector<QVector3D> positions;
    std::vector<QVector3D> normals;
    std::vector<QVector2D> uvs;
    std::vector<Element> elements;
    std::vector<std::shared_ptr<const Material>> materials;

    // The box of the positions; none without positions.
    std::optional<std::pair<QVector3D, QVector3D>> bounds() const;
};

// One named node: its transform relative to its parent, an optional geometry and its children.
// Geometries and materials are shared and never changed once built; a change replaces them.
class Node {
public:
    std::string name;
    QMatrix4x4 transform;
    std::shared_ptr<const Geometry> geometry;

    const std::vector<std::shared_ptr<Node>> &children() const { return children_; }
    Node *parent() const { return parent_; }
    void addChild(std::shared_ptr<Node> child);
    // Detaches this node from its parent (nothing without one).
    void removeFromParent();
    // Detaches and returns every child, in order.
    std::vector<std::shared_ptr<Node>> takeChildren();

    // A copy of the hierarchy: new nodes sharing the geometries and materials.
    std::shared_ptr<Node> clone() const;

    // The transform from this node's space to the space of the hierarchy's root.
    QMatrix4x4 worldTransform() const;
    // Sets the transform so that the world transform becomes `world`.
    void setWorldTransform(const QMatrix4x4 &world);

    // This node and every descendant, parents before children, in child order.
    std::vector<Node *> walk();
    std::vector<const Node *> walk() const;

    bool nameStartsWithAny(const std::vector<std::string> &prefixes) const;

private:
    std::vector<std::shared_ptr<Node>> children_;
    Node *parent_ = nullptr;
};

struct Box {
    QVector3D min, max;
    QVector3D centre() const { return (min + max) / 2; }
    QVector3D size() const { return max - min; }
    // The eight corners: min z first, counter-clockwise from (min x, min y), then the same at
    // max z.
    std::array<QVector3D, 8> corners() const;
};

// The box of `node` and its descendants in `reference`'s space, from each geometry's own box;
// none when no node of the subtree has a geometry with positions.
std::optional<Box> subtreeBBox(const Node &node, const Node &reference);

// The transform from `node`'s space into `reference`'s (both of one hierarchy).
QMatrix4x4 transformBetween(const Node &node, const Node &reference);

// Rotation by Euler angles in radians, applied roll (z) first, then yaw (y), then pitch (x).
QMatrix4x4 eulerMatrix(const QVector3D &angles);

} // namespace pictavo::device3d
