/*
 * Restores the selected panel, its open state and the terminal width from the stored defaults, and
 * saves the first two back.
 */
#include "editor/window/EditorPanelRestore.h"

#include "platform/Defaults.h"

#include <algorithm>

namespace pictavo {

EditorPanelRestore EditorPanelRestore::read(const Defaults &defaults, bool inspectorOpen) {
    EditorPanelRestore r;
    if (defaults.string(panelKey) == std::optional<std::string>("history"))
        r.state.select(EditorPanel::history);
    r.state.expanded = inspectorOpen;
    // A missing width counts as 0, so it and any smaller stored value are raised to the minimum.
    r.preferredTerminalWidth =
        std::max(minTerminalWidth, defaults.number(terminalWidthKey).value_or(0));
    return r;
}

void EditorPanelRestore::save(Defaults &defaults, const EditorPanelState &state) {
    defaults.setString(panelKey, rawValue(state.selected).toStdString());
    defaults.setBool("editorInspectorOpen", state.expanded);
    // True only while the history panel is both selected and expanded.
    defaults.setBool(sidebarOpenKey, state.expanded && state.selected == EditorPanel::history);
}

} // namespace pictavo
