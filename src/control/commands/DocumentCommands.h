#pragma once

#include "control/commands/CommandContext.h"

namespace pictavo::DocumentCommands {

// The largest side a document command creates or fixes a canvas to.
inline constexpr double maxCanvasSide = 16384;

// openTest, newBlankSized, openImage, export, exportEditable, quickSave, screenshot, close, the
// full-screen commands and setCanvasSize.
void add(CommandBodies &bodies);

} // namespace pictavo::DocumentCommands
