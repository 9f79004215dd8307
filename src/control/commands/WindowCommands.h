#pragma once

#include "control/commands/CommandContext.h"

namespace pictavo::WindowCommands {

// The editor window's view and its history: zoom, toggleSidebar, toggleInspector,
// switchHistory and uiSwitchHistory.
void add(CommandBodies &bodies);

} // namespace pictavo::WindowCommands
