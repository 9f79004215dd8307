#pragma once

#include "editor/sidebars/DocumentSwitch.h"
#include "editor/sidebars/HistorySidebar.h"
#include "editor/terminal/EditorTerminal.h"
#include "editor/wiring/CanvasWiring.h"

namespace pictavo {

class AnnotationEditor;

// What each collaborator of an editor asks of its window, filled from the editor's public
// interface: the collaborators take these hooks, never the editor itself. Each closure holds the
// editor, which owns the collaborator and so outlives it.
namespace CollaboratorWindows {

DocumentSwitch::Window documentSwitch(AnnotationEditor &editor);
EditorTerminal::Window terminal(AnnotationEditor &editor);
HistorySidebar::Window historySidebar(AnnotationEditor &editor);
CanvasWiring::Editor canvasWiring(AnnotationEditor &editor);

} // namespace CollaboratorWindows
} // namespace pictavo
