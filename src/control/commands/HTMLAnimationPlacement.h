#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace pictavo {

class CommandEditor;

// "addHTMLAnimation": CSS-animated HTML placed as timed material, one scene or a storyboard of
// scenes placed strictly one after another. Each scene is baked into a clip with alpha and
// placed as a video object, or converted into a group of native keyframed annotations ("convert"
// "native"; "auto" falls back to the baked clip). The user default "pvCSSConvert" "on" makes
// "auto" the mode of requests that name none.
namespace HTMLAnimationPlacement {

using json = nlohmann::json;

inline constexpr const char *convertDefaultsKey = "pvCSSConvert";
inline constexpr const char *scenesShapeText =
    "scenes must be an array of objects: [{html, animTIn, animTOut, ...}, ...]";
inline constexpr const char *someScenesFailedText =
    "some scenes failed — check each scenes[].ok/error (scene = index in the request)";
inline constexpr const char *convertedNote =
    "converted into native annotations + keyframes (editable in the normal GUI; one undo step "
    "reverts)";

void start(const json &request, CommandEditor &editor, std::function<void(json)> completion);

// One scene placed; `done` gets its reply, never an exception.
void placeScene(const json &scene, CommandEditor &editor, std::function<void(json)> done);

} // namespace HTMLAnimationPlacement
} // namespace pictavo
