#include "control/commands/InspectorProbeCommands.h"

#include "control/args/ArgReaders.h"
#include "control/commands/CommandHost.h"
#include "control/commands/EditorBody.h"
#include "editor/inspector/HalftoneProbe.h"

namespace pictavo::InspectorProbeCommands {

void add(CommandBodies &bodies) {
    bodies["htProbe"] = onEditor([](CommandEditor &e, const nlohmann::json &) {
        return HalftoneProbe::report(e.canvas());
    });
    // "index" missing or not a whole number counts as 0.
    bodies["inspectorTab"] = onEditor([](CommandEditor &e, const nlohmann::json &request) {
        e.debugSetInspectorTab(ArgReaders::wholeNumber(request, "index").value_or(0));
        return nlohmann::json{{"ok", true}};
    });
    bodies["openColorWell"] = onEditor([](CommandEditor &e, const nlohmann::json &request) {
        e.debugOpenColorWell(ArgReaders::wholeNumber(request, "index").value_or(0));
        return nlohmann::json{{"ok", true}};
    });
}

} // namespace pictavo::InspectorProbeCommands
