#pragma once

#include "control/commands/CommandContext.h"

namespace pictavo::ObjectCommands {

// Registers the object, mask, clip, contrast, silhouette and anchor commands. Background
// removal, restoring, the matting models and upscaling are the media services' and answer that
// this build lacks them.
void add(CommandBodies &bodies);

} // namespace pictavo::ObjectCommands
