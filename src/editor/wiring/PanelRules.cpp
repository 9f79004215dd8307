/*
 * Stores the side panel's state in the user defaults, reads it back, and limits the terminal
 * panel's width during a drag.
 */
#include "editor/wiring/PanelRules.h"

#include "platform/Defaults.h"

#include <algorithm>

namespace pictavo::PanelRules {

void save(Defaults &defaults, const EditorPanelState &state) {
    defaults.setBool(inspectorOpenKey, state.expanded);
    // Derived from the same state as the other two keys; restore does not read it.
    defaults.setBool(sidebarOpenKey, state.expanded && state.selected == EditorPanel::history);
    defaults.setString(shellPanelKey, rawValue(state.selected).toStdString());
}

EditorPanelState restore(const Defaults &defaults) {
    EditorPanelState state;
    if (defaults.string(shellPanelKey) == std::optional<std::string>("history"))
        state.select(EditorPanel::history);
    // Set after select, so the saved flag decides whatever select leaves in expanded.
    state.expanded = defaults.boolValue(inspectorOpenKey).value_or(true);
    return state;
}

double terminalWidthAfterDrag(double panelWidth, double dx, double shellWidth) {
    const double proposed = std::max(panelWidth + dx, minTerminalWidth);
    // A shell 1000 wide allows up to 620. At 600 the remaining room is 220, so the limit becomes
    // the 296 minimum and the canvas gets less than its 320.
    const double limit = std::clamp(shellWidth - railWidth - minCanvasWidth, minTerminalWidth,
                                    maxTerminalWidth);
    return std::min(limit, proposed);
}

} // namespace pictavo::PanelRules
