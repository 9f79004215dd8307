#pragma once

#include "kit/shell/EditorPanel.h"

namespace pictavo::ShellMetrics {

inline constexpr double headerHeight = 56;
inline constexpr double railWidth = 60;
inline constexpr double panelWidth = 296;
inline constexpr double centreMinWidth = 320;
inline constexpr double terminalMaxWidth = 900;
inline constexpr double stripHeight = 40;
inline constexpr double stripRowMargin = 12; // the row's fitting width plus this must fit
inline constexpr double overflowButtonWidth = 32;

// The side panel's width: 0 collapsed; for the terminal, the preferred width kept between 296
// and a limit that leaves the rail and the centre's minimum (the shell width − 380, itself kept
// within 296 … 900); 296 for any other panel.
double sidePanelWidth(const EditorPanelState &state, double preferredTerminalWidth,
                      double shellWidth);

// Whether the tool strip needs its overflow button: the strip is narrower than the row's
// fitting width plus 12.
inline bool needsOverflow(double stripWidth, double rowFittingWidth) {
    return stripWidth < rowFittingWidth + stripRowMargin;
}

} // namespace pictavo::ShellMetrics
