#pragma once

#include "kit/shell/EditorPanel.h"

namespace pictavo {

class Defaults;

// The side panels a new editor window opens with, read from the user defaults: only the history
// panel is restored (never the terminal or an editing panel), the side panel is open as
// "editorInspectorOpen" says, and the terminal keeps its preferred width of at least 296 points.
struct EditorPanelRestore {
    static constexpr double minTerminalWidth = 296;
    static constexpr const char *panelKey = "editor.shell.panel";
    static constexpr const char *terminalWidthKey = "PictavoTerminalPanelWidth";
    static constexpr const char *sidebarOpenKey = "editorSidebarOpen";

    EditorPanelState state;
    double preferredTerminalWidth = minTerminalWidth;

    static EditorPanelRestore read(const Defaults &defaults, bool inspectorOpen);
    // Writes what a panel change keeps for the next window.
    static void save(Defaults &defaults, const EditorPanelState &state);
};

} // namespace pictavo
