#pragma once

#include "html/HTMLRenderer.h"

#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

class CommandEditor;

// The long-running HTML object commands of the asynchronous frame: "addHTML" places HTML as a
// transparent picture (or, decomposed, one object per part); "addHTMLAnimation" bakes CSS
// animation into a clip with alpha or converts it into native keyframed annotations, one scene
// or a storyboard; "updateHTML" renders an object again in place; "htmlToNative" turns a baked
// object into a native group. Everything runs on the main thread: the argument step at once, the
// rest when the renderer has finished (renders run one at a time). Each command answers exactly
// once. A result lands only on the object it was started for: an object deleted meanwhile, or an
// editor closed, is answered as such and nothing is written.
namespace HTMLAsyncCommands {

using json = nlohmann::json;
using Completion = std::function<void(json)>;

// The renderer's operations as the commands call them; an empty member calls
// HTMLRenderer::shared(). Tests install fakes.
struct Renderer {
    template <class T> using Done = HTMLRenderer::Completion<T>;
    std::function<void(const QString &html, double width, std::optional<double> height,
                       double scale, Done<HTMLRenderer::Rendered>)>
        render;
    std::function<void(const QString &html, double width, double scale,
                       Done<std::vector<HTMLRenderer::Part>>)>
        renderParts;
    std::function<void(const QString &html, double width, std::optional<double> height,
                       double duration, double fps, double scale, Done<HTMLRenderer::Animation>)>
        renderAnimation;
    std::function<void(const QString &html, double width, double scale, Done<json>)> extractScene;
};
// Process-wide.
Renderer &renderer();

// Starts one of the four commands; false when `cmd` is none of them. `target` is the editor the
// frame chose (never null for these: the frame answers "no editor" first).
bool start(const std::string &cmd, const json &request, CommandEditor *target,
           Completion completion);

inline constexpr const char *placementFailedText = "Placement failed";
inline constexpr const char *padNoteText =
    "the animation travels outside its resting box, so transparent padding was baked in and the "
    "rect origin shifted by (-padX, -padY); the resting content still sits at the requested x/y";
inline constexpr const char *clippedNoteText =
    "placed rect extends beyond the canvas — it will be cut off in snapshots/exports";
inline constexpr const char *leftUnchangedNote =
    "the object was left unchanged (still a baked clip)";

} // namespace HTMLAsyncCommands
} // namespace pictavo
