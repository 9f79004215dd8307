#pragma once

#include "canvas/card/device3d/SceneGraph.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace pictavo::device3d {

// Device models: the five resource names, looked up in one folder only (the installed
// resources' "devices" folder, or the one a caller passes), and read once per process through
// Assimp (glTF 2.0, GLB, OBJ). A loaded model is shared by every render and never changed;
// renders work on clones.
namespace ModelLoader {

// Files larger than this, or models with more vertices than this, are refused: the loader
// would otherwise read and keep whatever a file claims.
constexpr std::int64_t maxFileBytes = 256ll * 1024 * 1024;
constexpr std::size_t maxVertices = 4'000'000;

// The folder the models are installed in: share/pictavo/devices of the install tree.
QString installedFolder();
// The model file for a resource name ("iphone17pro", "macbook", ...) in `folder`: the first of
// .glb, .gltf and .obj that exists; empty when none does.
QString modelPath(const QString &folder, const QString &resourceName);

// The cached model at `path`, loading it on first use; nothing (and nothing cached, so a later
// call tries again) when the file is missing, unreadable, too large or holds too many vertices.
// Logs "scene: model loaded NAME in Nms" or "scene: model load FAILED NAME".
std::shared_ptr<const Node> load(const QString &path);

// Forgets every cached model (tests that rewrite a file under the same path).
void clearCache();

} // namespace ModelLoader
} // namespace pictavo::device3d
