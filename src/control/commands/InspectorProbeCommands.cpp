#include "control/commands/InspectorProbeCommands.h"

#include "control/commands/CommandHost.h"
#include "control/commands/EditorBody.h"
#include "editor/inspector/HalftoneProbe.h"

namespace pictavo::InspectorProbeCommands {

void add(CommandBodies &bodies) {
    bodies["htProbe"] = onEditor([](CommandEditor &e, const nlohmann::json &) {
        return HalftoneProbe::report(e.canvas());
    });
}

} // namespace pictavo::InspectorProbeCommands
