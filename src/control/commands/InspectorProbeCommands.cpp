#include "control/commands/InspectorProbeCommands.h"

#include "canvas/automation/OptionReaders.h"
#include "control/commands/CommandHost.h"
#include "control/commands/EditorBody.h"
#include "editor/inspector/HalftoneProbe.h"
#include "editor/inspector/ObjectPicker.h"

namespace pictavo::InspectorProbeCommands {

void add(CommandBodies &bodies) {
    bodies["htProbe"] = onEditor([](CommandEditor &e, const nlohmann::json &) {
        return HalftoneProbe::report(e.canvas());
    });
    // "index" missing or not a whole number counts as 0.
    bodies["inspectorTab"] = onEditor([](CommandEditor &e, const nlohmann::json &request) {
        e.debugSetInspectorTab(OptionReaders::wholeNumber(request, "index").value_or(0));
        return nlohmann::json{{"ok", true}};
    });
    bodies["openColorWell"] = onEditor([](CommandEditor &e, const nlohmann::json &request) {
        e.debugOpenColorWell(OptionReaders::wholeNumber(request, "index").value_or(0));
        return nlohmann::json{{"ok", true}};
    });
    // The category is any whole number (the picker brings it into range), 0 otherwise; the
    // query is a string, empty otherwise. An editor without a picker answers the same.
    bodies["objectPicker"] = onEditor([](CommandEditor &e, const nlohmann::json &r) {
        if (ObjectPicker *picker = ObjectPicker::of(e.canvas()))
            picker->debugSetObjectPicker(
                OptionReaders::wholeNumber(r, "category").value_or(0),
                QString::fromStdString(OptionReaders::string(r, "query", "")));
        return nlohmann::json{{"ok", true}};
    });
    bodies["gridProbe"] = onEditor([](CommandEditor &e, const nlohmann::json &) {
        const ObjectPicker *picker = ObjectPicker::of(e.canvas());
        return picker ? picker->debugGridProbe() : ObjectPicker::probeWithoutPicker(nullptr);
    });
    // The video bar's buttons and the inspector's video colour group.
    bodies["toolbarProbe"] =
        onEditor([](CommandEditor &e, const nlohmann::json &) { return e.debugToolbarProbe(); });
    bodies["vcProbe"] =
        onEditor([](CommandEditor &e, const nlohmann::json &) { return e.debugVCProbe(); });
}


} // namespace pictavo::InspectorProbeCommands
