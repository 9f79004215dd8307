#pragma once

#include "control/commands/CommandContext.h"

namespace pictavo::ObjectCommands {

// Registers the object, mask, clip, contrast, silhouette and anchor commands, the base photo's
// background removal, the restore and upscale of image objects and the matting model list.
void add(CommandBodies &bodies);

} // namespace pictavo::ObjectCommands
