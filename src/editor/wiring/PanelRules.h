#pragma once

#include "kit/shell/EditorPanel.h"

namespace pictavo {

class Defaults;

// The side panel's state in the user defaults, and the terminal grip's width rule.
namespace PanelRules {

inline constexpr const char *inspectorOpenKey = "editorInspectorOpen";
inline constexpr const char *sidebarOpenKey = "editorSidebarOpen";
inline constexpr const char *shellPanelKey = "editor.shell.panel";
inline constexpr const char *terminalWidthKey = "PictavoTerminalPanelWidth";

// Writes the three panel keys of `state`.
void save(Defaults &defaults, const EditorPanelState &state);

// The state a new editor starts with: the canvas panel, or the history when it was saved last
// (a saved terminal or inspector panel is not reopened); open unless saved closed.
EditorPanelState restore(const Defaults &defaults);

// The terminal panel's narrowest width and the room the grip leaves for the rail and the
// canvas.
inline constexpr double minTerminalWidth = 296;
inline constexpr double maxTerminalWidth = 900;
inline constexpr double railWidth = 60;
inline constexpr double minCanvasWidth = 320;

// The terminal panel's width after a grip drag of `dx` points from `panelWidth`, in a shell
// `shellWidth` points wide.
double terminalWidthAfterDrag(double panelWidth, double dx, double shellWidth);

} // namespace PanelRules
} // namespace pictavo
