#pragma once

#include "document/Tool.h"
#include "editor/wiring/ZoomSteps.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace pictavo {

class AnnotationInspector;
class CanvasView;
class EditorDocument;
class EditorKeyWindow;
class FramingInspector;
class InspectorModeController;
class SidePanels;
class VideoMode;
struct CapturedImage;
struct EditorState;
struct EditorWiringHooks;

// Everything the canvas and the editor window tell their editor arrives through closures that
// wire() installs in one place, each time a canvas becomes the editor's canvas: the canvas's as
// one CanvasCallbacks, the window's keys beside them. wire() reaches the editor only through the
// Editor hooks the editor fills. Every closure holds the editor through a QPointer: once the
// editor is gone it does nothing, a closure with a yes/no answer answers false and the providers
// answer nothing. A canvas that stops being the editor's canvas keeps its closures; each reply
// reads the editor's current canvas.
class CanvasWiring {
public:
    // What the wiring reaches of its editor (filled by the editor).
    struct Editor {
        // The editor itself: every closure does nothing once it is gone.
        QPointer<QObject> life;
        // The editor's current canvas and window; none while they are built.
        std::function<CanvasView *()> canvas;
        std::function<EditorKeyWindow *()> window;
        // The editor's records, its document and the hooks other folders install.
        std::function<EditorState &()> state;
        std::function<EditorDocument &()> document;
        std::function<EditorWiringHooks &()> hooks;
        std::function<SidePanels &()> panels;
        // The inspectors; none until the window builds them.
        std::function<AnnotationInspector *()> inspector;
        std::function<InspectorModeController *()> inspectorMode;
        std::function<FramingInspector *()> framingInspector;
        // The video mode; none until it is built (the canvas reports while the window is built).
        std::function<VideoMode *()> videoMode;
        std::function<bool()> isVideoMode;
        // The editor's side of a tool change: its current tool and the lit pills.
        std::function<void(Tool)> setActiveTool;
        std::function<void(ZoomSteps::Action)> performZoom;
        std::function<void()> applyFit;
        // The inspector side for the selection, and the background controls for the document.
        std::function<void()> showInspectorSide;
        std::function<void()> syncBackgroundControls;
        std::function<void()> refreshEditedMark;
        // Capture-level undo of the edits that replaced the capture (crops).
        std::function<void(const CapturedImage &)> replaceCapture;
        std::function<bool()> undoCapture;
        std::function<bool()> redoCapture;
        // Saving: an HTML object's nested editor writes back into its parent (true when it
        // did), a video saves its project, else a save as (of the given format) or a quick save.
        std::function<bool(bool closeAfter)> applyHtmlNested;
        std::function<void()> saveVideoProject;
        std::function<void(const QString &format)> saveAs;
        std::function<void()> quickSave;
    };

    static void wire(const Editor &editor);

    // Ctrl+S saves (with Shift: as PNG), Ctrl+W closes through the close decision; Ctrl+I (track
    // settings) needs video mode. True when the key was handled.
    static bool handleCommandKey(const Editor &editor, const QString &key, bool shift);
};

} // namespace pictavo
