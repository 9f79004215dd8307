/*
 * Fills the hook tables through which the document switch, the terminal, the history sidebar and
 * the canvas wiring reach their editor. Each function returns a struct of closures that look
 * things up when called, so a canvas or session replaced later is seen without filling the table
 * again. Questions about other editors go through the shared registry. Closures that capture the
 * editor hold it by plain reference and must not run once it is gone.
 */
#include "editor/window/CollaboratorWindows.h"

#include "canvas/CanvasView.h"
#include "editor/sidebars/CloudSidebar.h"
#include "editor/state/StandardizedPath.h"
#include "editor/terminal/TerminalSessions.h"
#include "editor/window/AnnotationEditor.h"
#include "editor/window/CaptureHistory.h"
#include "editor/window/EditorRegistry.h"
#include "editor/window/EditorToolPills.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "kit/pills/HoverPill.h"

namespace pictavo::CollaboratorWindows {

namespace fs = std::filesystem;

DocumentSwitch::Window documentSwitch(AnnotationEditor &e) {
    DocumentSwitch::Window w;
    w.documentURL = [&e] { return e.documentURL(); };
    w.sidebar = [&e]() -> HistorySidebar & { return e.historySidebar(); };
    // Finds another editor that holds `url` in the background. Null means that none does or that
    // the holder is this very editor, so a window never counts as a rival for its own document.
    // The lambda is copied into the two hooks below, which outlive this function's locals.
    const auto heldFor = [&e](const fs::path &url) {
        AnnotationEditor *held =
            AnnotationEditor::from(EditorRegistry::shared().heldEditorFor(url));
        return held != &e ? held : nullptr;
    };
    w.heldElsewhere = [heldFor](const fs::path &url) { return heldFor(url) != nullptr; };
    w.revealHeld = [heldFor](const fs::path &url, const QRect &frame) {
        // The holder is looked up again instead of being remembered from `heldElsewhere`; if it
        // was released between the two calls, nothing happens.
        if (AnnotationEditor *held = heldFor(url))
            held->reveal(frame);
    };
    w.frame = [&e] { return e.window()->geometry(); };
    w.close = [&e] { e.window()->close(); };
    w.resolveLeaving = [&e] { return e.resolveLeaving(); };
    w.openInNewWindow = [](const fs::path &url, const QRect &frame) {
        AnnotationEditor::openInNewWindow(url, frame);
    };
    w.openVideoHere = [&e](const fs::path &url) { e.openVideoHere(url); };
    w.loadCapture = [&e](const CapturedImage &capture, const fs::path &url) {
        e.loadCapture(capture, url, true);
    };
    w.centerContainer = [&e] { return e.centerContainer(); };
    w.hasTerminalSession = [&e] { return e.hasTerminalSession(); };
    w.hasUnsavedEdits = [&e] { return e.hasUnsavedEdits(); };
    w.stashUnsavedEdits = [&e] {
        // An open text field is committed before the stash, so that text still being typed is part
        // of what the draft is judged and saved by. `commitTextField` can be empty and is tested
        // before the call.
        if (CanvasView *canvas = e.canvas(); canvas && canvas->document().commitTextField)
            canvas->document().commitTextField();
        e.document().stashDraftIfUnsaved();
    };
    return w;
}

EditorTerminal::Window terminal(AnnotationEditor &e) {
    EditorTerminal::Window w;
    w.editor = &e;
    w.state = [&e]() -> EditorState & { return e.state(); };
    w.contentKey = [&e] { return e.terminalContentKey(); };
    w.applyPanelState = [&e] { e.applyPanelState(true); };
    w.focusCanvas = [&e] {
        if (e.canvas())
            e.canvas()->setFocus(Qt::OtherFocusReason);
    };
    // Gives the keyboard tools up to the terminal. The steps run in this order so that clearing
    // the pills comes last and overrides whatever the select step marked; the canvas is touched
    // only when it exists and has another tool.
    w.yieldTools = [&e] {
        // The canvas goes back to the select tool; the pills only follow, so that choosing a
        // tool (which closes the pane) is not set off by the pane's own opening.
        if (e.canvas() && e.canvas()->pointer().tool != Tool::select)
            e.switchCanvasTool(Tool::select);
        e.setActiveToolPillsOnly(Tool::select);
        // The terminal has the keys now: no tool pill reads as active (their buttons dim at
        // rest).
        for (const auto &[tool, pill] : e.toolPills().pills())
            pill->setActive(false);
    };
    w.visible = [&e] { return e.window() && e.window()->isVisible(); };
    w.shell = [&e] { return e.shell(); };
    w.requestSwitch = [&e](const fs::path &url) { e.requestSwitch(url); };
    // The registry is asked about the pointer before it is used as an editor, so one that is no
    // longer registered yields null here. Callers must be ready for that null.
    w.terminalOf = [](RegisteredEditor *editor) -> EditorTerminal * {
        AnnotationEditor *live =
            EditorRegistry::shared().contains(editor) ? AnnotationEditor::from(editor) : nullptr;
        return live ? &live->terminal() : nullptr;
    };
    // The owner is found through the session's ID, and the result is null when no editor matches.
    w.ownerOf = [](const TerminalSession &session) -> RegisteredEditor * {
        return AnnotationEditor::from(EditorRegistry::shared().editorForTerminalSession(
            session.sessionID(), TerminalSessionRegistry::shared()));
    };
    w.bringForward = [&e](RegisteredEditor *editor) {
        AnnotationEditor *owner = AnnotationEditor::from(editor);
        if (!owner)
            return;
        // A held editor is revealed at this window's place, or without a given frame when this
        // editor has no window. One that is not held just comes to the front where it already is.
        if (EditorRegistry::shared().isHeld(owner))
            owner->reveal(e.window() ? std::optional<QRect>(e.window()->geometry()) : std::nullopt);
        else
            owner->bringToFront();
    };
    return w;
}

HistorySidebar::Window historySidebar(AnnotationEditor &e) {
    HistorySidebar::Window w;
    w.history = [&e]() -> EditorHistoryState & { return e.state().history; };
    // Returned by reference: an assignment through this hook changes the document's own
    // `currentHistoryURL`, and an empty optional means that no library file is set.
    w.libraryFile = [&e]() -> std::optional<fs::path> & { return e.document().currentHistoryURL; };
    w.widget = [&e]() -> QWidget * { return e.window(); };
    w.documentURL = [&e] { return e.documentURL(); };
    w.hasUnsavedEdits = [&e] { return e.hasUnsavedEdits(); };
    w.editedCloudFileID = [&e]() -> std::optional<std::string> {
        const auto &session = e.document().cloudEditSession;
        if (!session)
            return std::nullopt;
        return session->file.id;
    };
    w.requestSwitch = [&e](const fs::path &url) { e.requestSwitch(url); };
    w.close = [&e] { e.window()->close(); };
    w.loadCapture = [&e](const CapturedImage &capture, const fs::path &url) {
        e.loadCapture(capture, url, true);
    };
    w.openVideo = [](const fs::path &url) { AnnotationEditor::presentVideo(url); };
    w.editCloudFile = [&e](const CloudFile &file, CloudFileRowView *row) {
        // The hook is read at the click and not copied here, so one installed after this table was
        // filled still takes effect. While it is empty the click does nothing.
        if (CloudSidebar::hooks().editFile)
            CloudSidebar::hooks().editFile(e, file, row);
    };
    w.anyHeld = [] { return !EditorRegistry::shared().heldEditors().empty(); };
    w.workingInBackground = [](const fs::path &url) {
        // Both sides are compared in standardized form, so different spellings of one path can
        // still match. Held editors without a document URL are passed over.
        const std::string wanted = standardizedPath(url);
        for (RegisteredEditor *held : EditorRegistry::shared().heldEditors()) {
            const auto doc = held->documentURL();
            if (!doc || standardizedPath(*doc) != wanted)
                continue;
            const auto session =
                TerminalSessionRegistry::shared().sessionFor(held->terminalContentKey());
            // The first held editor on this file decides. With no terminal session, or an idle
            // one, the answer is false and later editors are not asked.
            return session && session->isBusy();
        }
        return false;
    };
    w.refreshTerminalHeader = [&e] { e.terminal().refreshHeader(); };
    return w;
}

CanvasWiring::Editor canvasWiring(AnnotationEditor &e) {
    CanvasWiring::Editor w;
    w.life = &e;
    w.canvas = [&e] { return e.canvas(); };
    w.window = [&e] { return e.window(); };
    // The hooks that return references give the editor's live objects, so changes made through
    // them land in the editor at once. Those that return pointers can give null, and the wiring
    // has to check.
    w.state = [&e]() -> EditorState & { return e.state(); };
    w.document = [&e]() -> EditorDocument & { return e.document(); };
    w.hooks = [&e]() -> EditorWiringHooks & { return e.wiringHooks(); };
    w.panels = [&e]() -> SidePanels & { return e.panels(); };
    w.inspector = [&e] { return e.inspector(); };
    w.inspectorMode = [&e] { return e.inspectorMode(); };
    w.framingInspector = [&e] { return e.framingInspector(); };
    // Null until the video mode has been built; `videoMode()` is not called before then, so merely
    // asking through this hook does not reach for it.
    w.videoMode = [&e] { return e.videoModeBuilt() ? &e.videoMode() : nullptr; };
    w.isVideoMode = [&e] { return e.isVideoMode(); };
    w.setActiveTool = [&e](Tool tool) { e.setActiveTool(tool); };
    w.performZoom = [&e](ZoomSteps::Action action) { e.performZoom(action); };
    w.applyFit = [&e] { e.applyFit(); };
    w.showInspectorSide = [&e] { e.showInspectorSide(); };
    w.syncBackgroundControls = [&e] { e.syncBackgroundControls(); };
    w.refreshEditedMark = [&e] { e.refreshEditedMark(); };
    // Replace, undo and redo all go to the one capture history of the editor, so a replacement
    // must come through here to be among the steps that undo can take back.
    w.replaceCapture = [&e](const CapturedImage &next) { e.captureHistory().replace(next); };
    w.undoCapture = [&e] { return e.captureHistory().undo(); };
    w.redoCapture = [&e] { return e.captureHistory().redo(); };
    w.applyHtmlNested = [&e](bool closeAfter) { return e.applyHtmlNested(closeAfter); };
    w.saveVideoProject = [&e] { e.videoSaveProjectReporting(); };
    w.saveAs = [&e](const QString &format) { e.saveAs(format); };
    w.quickSave = [&e] { e.quickSave(); };
    return w;
}

} // namespace pictavo::CollaboratorWindows
