/*
 * Collects meshes, materials and nodes in memory and turns them into one self-contained glTF
 * document. A caller adds a material first, passes its index to node(), and may nest nodes by
 * passing an index returned earlier. Vertex and index bytes are appended to a single buffer as
 * meshes arrive, while views and accessors record where each piece lies. json() assembles these
 * parts and write() stores the result, so the file reflects what was added before that call.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QVector3D>
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace pictavo::test {

// Writes small glTF 2.0 files (one embedded buffer) for the device renderer's tests: named
// nodes, each with one triangle mesh and one named material.
class GltfFixture {
public:
    // Three indices make one triangle. There must be at least one position, because addMesh starts
    // its bounds from the first.
    struct Mesh {
        std::vector<QVector3D> positions;
        std::vector<std::uint32_t> indices;
    };

    // An axis-aligned box, counter-clockwise seen from outside.
    static Mesh box(QVector3D lo, QVector3D hi) {
        Mesh m;
        const auto quad = [&m](QVector3D a, QVector3D b, QVector3D c, QVector3D d) {
            // Each face has its own four vertices, so its indices count from the current end of
            // the list. The second face starts at 4 and adds 4,5,6 and 4,6,7; the whole box has 24
            // vertices and 36 indices.
            const auto base = std::uint32_t(m.positions.size());
            m.positions.insert(m.positions.end(), {a, b, c, d});
            m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        };
        const float x0 = lo.x(), y0 = lo.y(), z0 = lo.z(), x1 = hi.x(), y1 = hi.y(), z1 = hi.z();
        quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}); // +z
        quad({x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}); // -z
        quad({x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}); // +x
        quad({x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}); // -x
        quad({x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}); // +y
        quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}); // -y
        return m;
    }

    // A rectangle in the plane z, facing +z.
    static Mesh planeXY(float x0, float x1, float y0, float y1, float z) {
        return {{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}, {0, 1, 2, 0, 2, 3}};
    }
    // A rectangle in the plane x, facing +x.
    static Mesh planeZY(float z0, float z1, float y0, float y1, float x) {
        // Starts at z1 and runs to z0, since with z0 < z1 and y0 < y1 that order turns the front
        // towards +x.
        return {{{x, y0, z1}, {x, y0, z0}, {x, y1, z0}, {x, y1, z1}}, {0, 1, 2, 0, 2, 3}};
    }

    int material(const std::string &name, std::array<double, 4> rgba, double roughness = 0.5,
                 bool doubleSided = false) {
        materials_.push_back({{"name", name},
                              {"doubleSided", doubleSided},
                              {"pbrMetallicRoughness",
                               {{"baseColorFactor", rgba},
                                {"metallicFactor", 0.0},
                                {"roughnessFactor", roughness}}}});
        // The index is the material's place in the file, which is the number that node() expects.
        return int(materials_.size()) - 1;
    }

    // A node under `parent` (-1: a root node) with the mesh, placed by `translation`.
    int node(const std::string &name, const Mesh &mesh, int material, int parent = -1,
             QVector3D translation = {}) {
        const int meshIndex = addMesh(name, mesh, material);
        nlohmann::json n{{"name", name}, {"mesh", meshIndex}};
        return addNode(std::move(n), parent, translation);
    }
    // A node without a mesh.
    int group(const std::string &name, int parent = -1, QVector3D translation = {}) {
        return addNode({{"name", name}}, parent, translation);
    }

    nlohmann::json json() const {
        nlohmann::json nodes = nlohmann::json::array();
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            // Works on a copy and adds the child list here, so json() can be called again after
            // more nodes were added. Leaf nodes get no list, because glTF does not allow an empty
            // one.
            nlohmann::json n = nodes_[i];
            if (!children_[i].empty())
                n["children"] = children_[i];
            nodes.push_back(n);
        }
        return {{"asset", {{"version", "2.0"}}},
                {"scene", 0},
                {"scenes", {{{"nodes", roots_}}}},
                {"nodes", nodes},
                {"meshes", meshes_},
                {"materials", materials_},
                {"accessors", accessors_},
                {"bufferViews", views_},
                {"buffers",
                 {{{"byteLength", data_.size()},
                   {"uri",
                    "data:application/octet-stream;base64," + data_.toBase64().toStdString()}}}}};
    }

    bool write(const QString &path) const {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        // A failed write returns -1, so it reads as false just like an open that fails.
        return f.write(QByteArray::fromStdString(json().dump())) > 0;
    }

private:
    int addNode(nlohmann::json n, int parent, QVector3D t) {
        // No translation is written for a zero offset; glTF then takes the node as unmoved.
        if (!t.isNull())
            n["translation"] = {t.x(), t.y(), t.z()};
        nodes_.push_back(std::move(n));
        // Grows together with nodes_, so that one index serves both lists. A parent must already
        // have been added, because its entry is used without a check.
        children_.emplace_back();
        const int index = int(nodes_.size()) - 1;
        if (parent < 0)
            roots_.push_back(index);
        else
            children_[std::size_t(parent)].push_back(index);
        return index;
    }

    int addMesh(const std::string &name, const Mesh &mesh, int material) {
        // Taken before the first byte is added, so it marks where this mesh begins. A box writes
        // 24 x 12 = 288 bytes of positions and 36 x 4 = 144 of indices, so a mesh after it starts
        // 432 further on. Each value takes 4 bytes, which keeps the offsets aligned.
        const auto offset = data_.size();
        // glTF requires the bounds of position data, so they are gathered while the vertices are
        // written.
        QVector3D lo = mesh.positions.front(), hi = lo;
        for (const QVector3D &p : mesh.positions) {
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
            for (int k = 0; k < 3; ++k) {
                const float v = p[k];
                data_.append(reinterpret_cast<const char *>(&v), 4);
            }
        }
        views_.push_back(
            {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", data_.size() - offset}});
        accessors_.push_back({{"bufferView", views_.size() - 1},
                              {"componentType", 5126},
                              {"count", mesh.positions.size()},
                              {"type", "VEC3"},
                              {"min", {lo.x(), lo.y(), lo.z()}},
                              {"max", {hi.x(), hi.y(), hi.z()}}});
        // Remembered now, because the index accessor added below becomes the last one.
        const auto positions = accessors_.size() - 1;
        const auto indexOffset = data_.size();
        for (std::uint32_t i : mesh.indices)
            data_.append(reinterpret_cast<const char *>(&i), 4);
        views_.push_back({{"buffer", 0},
                          {"byteOffset", indexOffset},
                          {"byteLength", data_.size() - indexOffset}});
        accessors_.push_back({{"bufferView", views_.size() - 1},
                              {"componentType", 5125},
                              {"count", mesh.indices.size()},
                              {"type", "SCALAR"}});
        meshes_.push_back({{"name", name},
                           {"primitives",
                            {{{"attributes", {{"POSITION", positions}}},
                              {"indices", accessors_.size() - 1},
                              {"material", material}}}}});
        return int(meshes_.size()) - 1;
    }

    std::vector<nlohmann::json> nodes_;
    // Child indices per node, kept apart from the node's JSON until json() joins them.
    std::vector<std::vector<int>> children_;
    std::vector<int> roots_;
    // Started as arrays because a default JSON value is null: a file without meshes then has an
    // empty list instead of null.
    nlohmann::json meshes_ = nlohmann::json::array();
    nlohmann::json materials_ = nlohmann::json::array();
    nlohmann::json accessors_ = nlohmann::json::array();
    nlohmann::json views_ = nlohmann::json::array();
    QByteArray data_;
};

} // namespace pictavo::test
