/*
 * Turns a model file into a tree of shared, read-only nodes and keeps that tree in memory for
 * later calls. A lookup tries the process-wide cache first; on a miss the file is checked against
 * the limits and parsed by Assimp, its materials are converted, and its node tree is then copied
 * recursively, with each node's meshes gathered into one geometry. Nothing returned points into
 * Assimp's own scene. A null from the reading step travels back to the lookup, which logs it and
 * leaves the cache as it was.
 */
#include "canvas/card/device3d/ModelLoader.h"

#include "platform/DebugLog.h"
#include "platform/InstalledData.h"
#include "platform/LazyLibrary.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <map>

namespace pictavo::device3d::ModelLoader {

namespace {

// The function-local static is built on the first call, so the map exists whenever a caller asks
// for it.
std::map<QString, std::shared_ptr<const Node>> &modelCache() {
    static std::map<QString, std::shared_ptr<const Node>> cache;
    return cache;
}

// Both sides take the elements row by row, so no transpose is needed: the translation in a4, b4
// and c4 ends up in the last column.
QMatrix4x4 toMatrix(const aiMatrix4x4 &m) {
    return QMatrix4x4(m.a1, m.a2, m.a3, m.a4, m.b1, m.b2, m.b3, m.b4, m.c1, m.c2, m.c3, m.c4, m.d1,
                      m.d2, m.d3, m.d4);
}

// A property the file does not set keeps the default of Material, because each field is assigned
// only after a successful Get.
std::shared_ptr<const Material> toMaterial(const aiMaterial &m) {
    auto out = std::make_shared<Material>();
    aiString name;
    if (m.Get(AI_MATKEY_NAME, name) == AI_SUCCESS)
        out->name = name.C_Str();
    aiColor4D c;
    // The base colour wins over the diffuse one: the second Get runs only when the first fails, so
    // it cannot overwrite a colour already found. Components are clamped because a file may hold
    // values outside 0 to 1; a red of 1.3 becomes 1.
    if (m.Get(AI_MATKEY_BASE_COLOR, c) == AI_SUCCESS ||
        m.Get(AI_MATKEY_COLOR_DIFFUSE, c) == AI_SUCCESS)
        out->diffuse = QColor::fromRgbF(std::clamp(c.r, 0.f, 1.f), std::clamp(c.g, 0.f, 1.f),
                                        std::clamp(c.b, 0.f, 1.f), std::clamp(c.a, 0.f, 1.f));
    float v = 0;
    if (m.Get(AI_MATKEY_ROUGHNESS_FACTOR, v) == AI_SUCCESS)
        out->roughness = std::clamp(double(v), 0.0, 1.0);
    if (m.Get(AI_MATKEY_METALLIC_FACTOR, v) == AI_SUCCESS)
        out->metalness = std::clamp(double(v), 0.0, 1.0);
    int twoSided = 0;
    if (m.Get(AI_MATKEY_TWOSIDED, twoSided) == AI_SUCCESS && twoSided)
        out->culling = FaceCulling::none;
    int shading = 0;
    if (m.Get(AI_MATKEY_SHADING_MODEL, shading) == AI_SUCCESS && shading == aiShadingMode_Unlit)
        out->lighting = LightingModel::constant;
    return out;
}

// The meshes of one Assimp node become one geometry with an element per mesh.
std::shared_ptr<const Geometry>
toGeometry(const aiScene &scene, const aiNode &node,
           const std::vector<std::shared_ptr<const Material>> &mats) {
    if (node.mNumMeshes == 0)
        return nullptr;
    auto g = std::make_shared<Geometry>();
    std::map<unsigned, std::size_t> materialSlot;
    // Normals are kept only when every mesh of the node has them. The arrays are shared by all its
    // elements and need one entry per position, so a single mesh without normals leaves the whole
    // geometry without any.
    bool allNormals = true;
    for (unsigned i = 0; i < node.mNumMeshes; ++i)
        allNormals = allNormals && scene.mMeshes[node.mMeshes[i]]->HasNormals();
    // Texture coordinates follow the opposite rule: one mesh with them is enough, and the vertices
    // of the others get (0, 0) to keep the array as long as the positions.
    bool anyUv = false;
    for (unsigned i = 0; i < node.mNumMeshes; ++i)
        anyUv = anyUv || scene.mMeshes[node.mMeshes[i]]->HasTextureCoords(0);
    for (unsigned i = 0; i < node.mNumMeshes; ++i) {
        const aiMesh &mesh = *scene.mMeshes[node.mMeshes[i]];
        // Indices in a mesh count from its own first vertex, so they are shifted by the vertices
        // already gathered. After a first mesh of 100 vertices, index 5 of the second becomes 105.
        const auto base = std::uint32_t(g->positions.size());
        for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
            const aiVector3D &p = mesh.mVertices[v];
            g->positions.emplace_back(p.x, p.y, p.z);
            if (allNormals) {
                const aiVector3D &n = mesh.mNormals[v];
                g->normals.emplace_back(n.x, n.y, n.z);
            }
            if (anyUv) {
                const aiVector3D t =
                    mesh.HasTextureCoords(0) ? mesh.mTextureCoords[0][v] : aiVector3D(0, 0, 0);
                g->uvs.emplace_back(t.x, t.y);
            }
        }
        Element e;
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
            const aiFace &face = mesh.mFaces[f];
            if (face.mNumIndices != 3)
                continue; // points and lines have no surface
            for (unsigned k = 0; k < 3; ++k)
                e.indices.push_back(base + face.mIndices[k]);
        }
        // Each material gets one slot in this geometry, in order of first use: meshes with scene
        // materials 7, 2 and 7 get slots 0, 1 and 0. An index outside the list gets a default
        // material, so every element has a valid slot.
        auto slot = materialSlot.find(mesh.mMaterialIndex);
        if (slot == materialSlot.end()) {
            slot = materialSlot.emplace(mesh.mMaterialIndex, g->materials.size()).first;
            g->materials.push_back(mesh.mMaterialIndex < mats.size()
                                       ? mats[mesh.mMaterialIndex]
                                       : std::make_shared<const Material>());
        }
        e.material = slot->second;
        g->elements.push_back(std::move(e));
    }
    return g;
}

std::shared_ptr<Node> toNode(const aiScene &scene, const aiNode &node,
                             const std::vector<std::shared_ptr<const Material>> &mats) {
    auto out = std::make_shared<Node>();
    out->name = node.mName.C_Str();
    out->transform = toMatrix(node.mTransformation);
    // A node without meshes gets a null geometry and still carries its name, transform and
    // children, so grouping nodes survive the conversion.
    out->geometry = toGeometry(scene, node, mats);
    for (unsigned i = 0; i < node.mNumChildren; ++i)
        out->addChild(toNode(scene, *node.mChildren[i], mats));
    return out;
}

std::shared_ptr<const Node> read(const QString &path) {
    // The cheap checks come first: a missing, non-regular or oversized file is turned away before
    // the library is requested or any parsing begins.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > maxFileBytes)
        return nullptr;
    if (!LazyLibrary::ensure(LazyLibrary::Group::model3d))
        return nullptr;
    // The importer owns the scene and frees it when this function returns, which is why names,
    // vertices and materials are all copied into the node tree.
    Assimp::Importer importer;
    // Refuse before the meshes are built where Assimp allows it.
    importer.SetPropertyInteger(AI_CONFIG_PP_SLM_VERTEX_LIMIT, int(maxVertices));
    const aiScene *scene = importer.ReadFile(info.absoluteFilePath().toStdString(),
                                             aiProcess_Triangulate | aiProcess_GenNormals |
                                                 aiProcess_ValidateDataStructure);
    // A scene without meshes loads (and then has no box); one Assimp could not read does not.
    if (!scene || !scene->mRootNode)
        return nullptr;
    // Counts each mesh of the scene once, however many nodes refer to it. A total of exactly
    // maxVertices still passes.
    std::size_t vertices = 0;
    for (unsigned i = 0; i < scene->mNumMeshes; ++i)
        vertices += scene->mMeshes[i]->mNumVertices;
    if (vertices > maxVertices)
        return nullptr;
    // Converted in scene order, so a mesh's material index can be used directly on this list, and
    // nodes using the same material share one object.
    std::vector<std::shared_ptr<const Material>> mats;
    for (unsigned i = 0; i < scene->mNumMaterials; ++i)
        mats.push_back(toMaterial(*scene->mMaterials[i]));
    return toNode(*scene, *scene->mRootNode, mats);
}

} // namespace

QString installedFolder() {
    return InstalledData::folder(QStringLiteral("devices"));
}

QString modelPath(const QString &folder, const QString &resourceName) {
    // The name must be a plain file name stem: one containing a slash gives an empty path, as does
    // an empty folder or name.
    if (folder.isEmpty() || resourceName.isEmpty() || resourceName.contains('/'))
        return {};
    for (const char *ext : {".glb", ".gltf", ".obj"}) {
        const QString p = QDir(folder).filePath(resourceName + ext);
        if (QFileInfo(p).isFile())
            return p;
    }
    return {};
}

std::shared_ptr<const Node> load(const QString &path) {
    auto &cache = modelCache();
    // The key is the path exactly as passed, so two spellings of one file are loaded and kept
    // separately. A hit does not look at the file again, so later changes on disk go unseen until
    // clearCache.
    if (const auto hit = cache.find(path); hit != cache.end())
        return hit->second;
    QElapsedTimer timer;
    timer.start();
    const std::string file = QFileInfo(path).fileName().toStdString();
    auto model = path.isEmpty() ? nullptr : read(path);
    if (!model) {
        DebugLog::log("scene: model load FAILED " + file);
        return nullptr;
    }
    DebugLog::log("scene: model loaded " + file + " in " + std::to_string(timer.elapsed()) + "ms");
    cache.emplace(path, model);
    return model;
}

// Drops only the cache's own references; a model still held by a caller lives on until that caller
// releases it.
void clearCache() {
    modelCache().clear();
}

} // namespace pictavo::device3d::ModelLoader
