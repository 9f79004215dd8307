#pragma once

#include <QString>

namespace pictavo {

class AnnotationEditor;

// Everything the canvas and the editor window tell their editor arrives through closures that
// wire() installs in one place, each time a canvas becomes the editor's canvas: the canvas's as
// one CanvasCallbacks, the window's keys beside them. wire() reaches the editor only through
// what the editor exposes (it is no friend of the editor). Every closure
// holds the editor through a QPointer: once the editor is gone it does nothing, a closure with
// a yes/no answer answers false and the providers answer nothing. A canvas that stops being the
// editor's canvas keeps its closures; each reply reads the editor's current canvas.
class CanvasWiring {
public:
    static void wire(AnnotationEditor &editor);

    // Ctrl+S saves (with Shift: as PNG), Ctrl+W closes through the close decision; Ctrl+I (track
    // settings) needs video mode. True when the key was handled.
    static bool handleCommandKey(AnnotationEditor &editor, const QString &key, bool shift);
};

} // namespace pictavo
