#include "control/commands/WindowCommands.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/OptionReaders.h"
#include "control/args/FailureReply.h"
#include "control/commands/CommandHost.h"

namespace pictavo::WindowCommands {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;

// The panel toggles answer true even without an editor: there is then nothing to toggle.
json toggleSidebar(CommandContext &c) {
    if (CommandEditor *editor = c.host.debugCurrent())
        editor->debugToggleSidebar();
    return {{"ok", true}};
}

json toggleInspector(CommandContext &c) {
    if (CommandEditor *editor = c.host.debugCurrent())
        editor->debugToggleInspector();
    return {{"ok", true}};
}

json zoom(CommandContext &c) {
    CommandEditor *editor = c.host.debugCurrent();
    if (!editor)
        return failureReply("no editor");
    editor->debugZoom(A::number(c.request, "factor", 1.0));
    return {{"ok", true}};
}

json switchHistory(CommandContext &c) {
    CommandEditor *editor = c.host.debugCurrent();
    const auto index = A::wholeNumber(c.request, "index");
    if (!editor || !index)
        return failureReply("bad args");
    const bool ok = editor->debugSwitchHistory(*index);
    // The switch may have put a new canvas in the editor: count on the one it shows now.
    return withReason({{"ok", ok}, {"count", editor->canvas().document().annotations().size()}},
                      "no history row " + std::to_string(*index) + ", or it did not open");
}

json uiSwitchHistory(CommandContext &c) {
    CommandEditor *editor = c.host.debugCurrent();
    if (!editor)
        return failureReply("no editor");
    if (const json *path = A::find(c.request, "path"); path && path->is_string()) {
        editor->debugRequestSwitch(path->get<std::string>());
        return {{"ok", true}};
    }
    const std::int64_t row = A::wholeNumber(c.request, "index").value_or(0);
    return withReason({{"ok", editor->debugUISwitchHistory(row)}},
                      "no history row " + std::to_string(row) + ", or it did not open");
}

} // namespace

void add(CommandBodies &bodies) {
    bodies["toggleSidebar"] = toggleSidebar;
    bodies["toggleInspector"] = toggleInspector;
    bodies["zoom"] = zoom;
    bodies["switchHistory"] = switchHistory;
    bodies["uiSwitchHistory"] = uiSwitchHistory;
}

} // namespace pictavo::WindowCommands
