#pragma once

#include "control/commands/CommandContext.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace pictavo {

// "buildScene": a whole composition in one request and one undo snapshot. The canvas size and
// card alignment, then each item created, styled, preset, wrapped, fitted and keyed in order,
// and optionally the document exported. The items are checked whole before anything changes;
// what one item could not apply is reported in its result and does not stop the others.
namespace SceneCommands {

void add(CommandBodies &bodies);

// The largest side a scene's canvas may be given, in points.
inline constexpr double maxCanvasSide = 16384;

// The refusal of a number under `key` outside 1...maxCanvasSide ("canvasW: expected a number
// within 1..16384 (got 100000)"): such a side would ask for a bitmap no export can hold. None
// for a side within the range, and for a value that is no number.
std::optional<std::string> canvasSideRefusal(const nlohmann::json &request, const char *key);

} // namespace SceneCommands
} // namespace pictavo
