#pragma once

#include <cstdint>

namespace pictavo {

class AnnotationEditor;

// The control server's inspector tab and colour well operations on an editor window.
namespace InspectorCommands {

// Shows a tab (1 colour, 2 and above detail, anything else basic): stores it, selects its cell
// in the tab bar, then decides the inspector again.
void setTab(AnnotationEditor &editor, std::int64_t index);

// Shows the colour tab, then opens a well's colour popover: 0 stroke, 1 fill, 2 outline, 4 the
// background (after the selection is cleared, so that the framing inspector is in front),
// anything else the second outline. A well that is absent or has no opener is skipped.
void openColorWell(AnnotationEditor &editor, std::int64_t index);

} // namespace InspectorCommands
} // namespace pictavo
