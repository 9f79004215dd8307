#pragma once

#include "control/commands/CommandContext.h"

namespace pictavo::InspectorProbeCommands {

// Registers the inspector's probes that this build carries: "htProbe", the card halftone's
// settings and whether its filter works on the present screenshot; "inspectorTab" and
// "openColorWell", the inspector's tab and colour wells; "objectPicker", which sets the object
// picker's category and search, and "gridProbe", its grid and sticky header.
void add(CommandBodies &bodies);

} // namespace pictavo::InspectorProbeCommands
