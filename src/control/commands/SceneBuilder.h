#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

namespace pictavo {

class CommandEditor;

// The pieces of the scene builder: the up-front check of a scene's items, the creation of one
// item (text, counter, callout, polygon or any addShape kind, then its style keys through the
// bulk configuration), and the fit of a text's font size to a width.
namespace SceneBuilder {

// The first problem of the items (a wrongly typed "type", an unknown type, a wrongly typed key
// of the type's table, refused keyframe entries), named by the item's position; none when every
// item passes.
std::optional<std::string> validateSceneObjects(const nlohmann::json &objects);

// Creates one item on the editor's canvas: its index (negative when nothing was made) and the
// extra result keys ("number", "warnings", "ignoredKeys", "invalidKeys").
std::pair<std::int64_t, nlohmann::json> sceneAddObject(CommandEditor &editor,
                                                       const nlohmann::json &item);

// Shrinks the font of the text at `index` so that its ink fits `maxW`, starting from `size`,
// in at most two passes, never below 10 points; the last size set, or none when it fitted.
std::optional<double> fitFontSize(CommandEditor &editor, std::int64_t index, double size,
                                  double maxW);

} // namespace SceneBuilder
} // namespace pictavo
