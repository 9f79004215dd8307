#pragma once

#include <functional>
#include <nlohmann/json.hpp>

namespace pictavo {

class CommandEditor;

// The commands on an HTML object already on the canvas. "updateHTML" renders it again, from new
// HTML or its saved source, and puts the new picture (a duration of 0) or clip in place, keeping
// the content's top-left corner, the display window and the fades. "htmlToNative" replaces a
// baked object by a group of native keyframed annotations at the same place and time, in one
// undo step. Both find their target again by its object id once the renderer has answered: a
// target deleted meanwhile is reported and nothing is written.
namespace HTMLObjectUpdate {

using json = nlohmann::json;

inline constexpr const char *badTargetText = "bad index/id";
inline constexpr const char *noSourceText = "Not an HTML-derived object (no htmlSource)";
inline constexpr const char *noSourceLowerText = "not an HTML-derived object (no htmlSource)";
inline constexpr const char *vanishedUpdateText = "target vanished during update";
inline constexpr const char *vanishedConversionText = "target vanished during conversion";
inline constexpr const char *changedText = "the object's HTML changed during conversion — retry";
inline constexpr const char *replacedNote =
    "the baked clip was replaced by native annotations (one undo step reverts)";

void updateHTML(const json &request, CommandEditor &editor, std::function<void(json)> completion);
void htmlToNative(const json &request, CommandEditor &editor, std::function<void(json)> completion);

} // namespace HTMLObjectUpdate
} // namespace pictavo
