#pragma once

#include "control/args/ArgTables.h"

#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pictavo {

class CanvasView;

// What the HTML object commands share: their known keys and the report of the others, the HTML
// given inline or as a file, the number arguments, the display window applied to a new object
// and the timing note of a baked clip.
namespace HTMLCommandArgs {

using json = nlohmann::json;

// The keys of addHTML, and of addHTMLAnimation (each scene's and the request's own).
const ArgTables::KeySet &staticKnownKeys();
const ArgTables::KeySet &animKnownKeys();

// The request's keys outside the chosen set that are neither transport keys nor begin with "_",
// sorted ascending.
std::vector<std::string> ignoredKeys(const json &request, bool animated);
// The reply with "ignoredKeys" when there are any.
json withIgnoredKeys(json reply, const json &request, bool animated);

// The largest HTML file read, in bytes.
inline constexpr std::int64_t maxHTMLFileBytes = 16 * 1024 * 1024;
// The text of the HTML file a client named: "~" at the start stands for the home folder, a
// relative path names a file in the export folder. Only a regular file of at most
// maxHTMLFileBytes that is valid UTF-8 is read; anything else, and an empty file, gives none.
std::optional<QString> readHTMLFile(const std::string &sent);
// "htmlPath unreadable: " and the path as the client sent it.
std::string unreadablePathText(const std::string &sent);
inline constexpr const char *missingHTMLText = "missing html (pass html inline or htmlPath=file)";

// The HTML of addHTML and of a scene of addHTMLAnimation: "html" when it is a non-empty string,
// else the file of a non-empty "htmlPath"; the failure reply otherwise.
std::variant<QString, json> source(const json &request);

// The display-window values of the request that are numbers ("animTIn", "animTOut", "fadeIn",
// "fadeOut"), as floating-point numbers; an empty object when there are none. Applied to the
// annotation at `index` when it is 0 or more (negative fades counting as 0).
json applyAnimWindow(const json &request, std::int64_t index, CanvasView &view);

// The note of a baked clip whose length `duration` (already limited) disagrees with the display
// window tIn...tOut by more than 0.05 s; none when both were not given, the window is empty or
// they agree. `durationGiven`: the request named "duration" as a number.
std::optional<std::string> timingNote(std::optional<double> tIn, std::optional<double> tOut,
                                      double duration, bool durationGiven);

} // namespace HTMLCommandArgs
} // namespace pictavo
