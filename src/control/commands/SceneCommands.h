#pragma once

#include "control/commands/CommandContext.h"

namespace pictavo {

// "buildScene": a whole composition in one request and one undo snapshot. The canvas size and
// card alignment, then each item created, styled, preset, wrapped, fitted and keyed in order,
// and optionally the document exported. The items are checked whole before anything changes;
// what one item could not apply is reported in its result and does not stop the others.
namespace SceneCommands {

void add(CommandBodies &bodies);

// The largest side a scene's canvas may be given, in points.
inline constexpr double maxCanvasSide = 16384;

} // namespace SceneCommands
} // namespace pictavo
