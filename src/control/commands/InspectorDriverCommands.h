#pragma once

#include "control/commands/CommandContext.h"

namespace pictavo::InspectorDriverCommands {

// The inspector's probes and drivers: "accordionToggle", "accordionDump", "chipPin",
// "iv2Frames", "segProbe", "alignProbe", "viewProbe", "inspectorScroll", "fitState" and
// "htDump". A missing panel, window or view answers {"ok": false} with no error text.
void add(CommandBodies &bodies);

} // namespace pictavo::InspectorDriverCommands
