/*
 * Works out how wide the side panel may be in a given shell.
 */
#include "kit/shell/ShellMetrics.h"

#include <algorithm>

namespace pictavo::ShellMetrics {

double sidePanelWidth(const EditorPanelState &state, double preferredTerminalWidth,
                      double shellWidth) {
    if (!state.expanded)
        return 0;
    if (state.selected != EditorPanel::terminal)
        return panelWidth;
    // In a shell of 1000 the limit is 620; in one of 600 the remaining 220 is raised to 296.
    const double limit =
        std::min(std::max(shellWidth - railWidth - centreMinWidth, panelWidth), terminalMaxWidth);
    return std::min(std::max(preferredTerminalWidth, panelWidth), limit);
}

} // namespace pictavo::ShellMetrics
