#include "editor/wiring/CanvasWiring.h"

#include "canvas/CanvasCallbacks.h"
#include "canvas/CanvasView.h"
#include "canvas/chrome/HandleChromeView.h"
#include "canvas/interaction/CardTransforms.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/interaction/text/TextEditingSession.h"
#include "editor/document/EditorDocument.h"
#include "editor/framing/FramingControlSync.h"
#include "editor/framing/FramingInspector.h"
#include "editor/html/HTMLEditPreviewPages.h"
#include "editor/inspector/AnnotationInspector.h"
#include "editor/inspector/InspectorModeController.h"
#include "editor/inspector/ToolSwitching.h"
#include "editor/state/EditorState.h"
#include "editor/video/VideoMode.h"
#include "editor/wiring/EditorWiringHooks.h"
#include "editor/wiring/SidePanels.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "kit/slider/LabeledSlider.h"
#include "platform/DebugLog.h"
#include "video/model/LinkedVideoProjects.h"
#include "video/playback/VideoTrack.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <type_traits>

namespace pictavo {

namespace {

// A closure that runs `reply` with the editor while it lives; once it is gone the closure does
// nothing and answers the result type's default (false, or nothing).
template <typename R, typename... Args, typename F>
std::function<R(Args...)> whileEditorLives(std::shared_ptr<const CanvasWiring::Editor> editor,
                                           F reply) {
    return [editor, reply](Args... args) -> R {
        CanvasView *canvas = editor->life ? editor->canvas() : nullptr;
        if (!canvas) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R{};
        }
        return reply(*editor, *canvas, std::forward<Args>(args)...);
    };
}

// Whether a text is being typed on the canvas: its editor is no text widget of its own.
bool typingOnCanvas(CanvasView &c) {
    return c.textEditor().session().editor() != TextEditingSession::Editor::none;
}

} // namespace

bool CanvasWiring::handleCommandKey(const Editor &editor, const QString &key, bool shift) {
    const QString k = key.toLower();
    if (k == QLatin1String("s")) {
        // An HTML object's nested editor saves into its parent object.
        if (!shift && editor.applyHtmlNested(false))
            return true;
        // A video is saved as its project; its footage is never re-rendered by a save, except
        // that a video opened from the cloud goes back there rendered.
        if (editor.isVideoMode() && (shift || !editor.document().cloudEditSession)) {
            editor.saveVideoProject();
            return true;
        }
        if (shift)
            editor.saveAs(QStringLiteral("png"));
        else
            editor.quickSave();
        return true;
    }
    if (k == QLatin1String("w")) {
        // The window's own close path, with its unsaved-changes decision.
        editor.window()->close();
        return true;
    }
    // "i" opens the track settings of the selected row or audio clip of a video.
    if (k == QLatin1String("i"))
        return editor.isVideoMode() && editor.videoMode()->openTrackSettingsForSelection();
    return false;
}

void CanvasWiring::wire(const Editor &editor) {
    using Ed = const Editor;
    const auto shared = std::make_shared<const Editor>(editor);
    CanvasCallbacks calls;

    // The canvas's own first group, in the order the editor relies on.
    calls.onChromeChanged = whileEditorLives<void>(shared, [](Ed &ed, CanvasView &c) {
        if (HandleChromeView *chrome = c.chrome())
            chrome->update();
        // A video's timeline shows the card's row selected with the canvas.
        if (ed.videoMode())
            ed.videoMode()->canvasChromeChanged(c.document().cardSelected());
    });
    calls.onEditingInteraction = whileEditorLives<void>(
        shared, [](Ed &ed, CanvasView &) { ed.panels().returnToEditing(true); });
    calls.onToolShortcut = whileEditorLives<void, Tool>(shared, [](Ed &ed, CanvasView &, Tool t) {
        // Each step may close the editor: it is looked up afresh before each.
        if (ed.life)
            ed.panels().returnToEditing(false);
        // The canvas took the tool already; the style family's reset is the editor's.
        if (ed.life && ed.canvas())
            ToolSwitching::enterTool(*ed.canvas(), t, ed.state().tools.lastStyleFamily);
        if (ed.life)
            ed.setActiveTool(t);
        if (ed.life && ed.inspectorMode())
            ed.inspectorMode()->updateContextualControls(t);
        if (ed.life && ed.inspectorMode())
            ed.inspectorMode()->updateInspectorMode();
    });
    calls.onZoom = whileEditorLives<void, CanvasView::ZoomAction>(
        shared, [](Ed &ed, CanvasView &, CanvasView::ZoomAction a) { ed.performZoom(a); });
    calls.onCommandKey = whileEditorLives<bool, const QString &, bool>(
        shared, [](Ed &ed, CanvasView &, const QString &key, bool shift) {
            return handleCommandKey(ed, key, shift);
        });
    // A keyframe selected on the timeline goes before the selection; without one the canvas
    // deletes its selection.
    calls.onDeleteKeyframeShortcut = whileEditorLives<bool>(
        shared, [](Ed &ed, CanvasView &) { return ed.videoMode()->deleteSelectedTimelineKey(); });
    calls.onPresetIndex = whileEditorLives<void, int>(shared, [](Ed &ed, CanvasView &, int index) {
        if (ed.hooks().applyPresetDigit)
            ed.hooks().applyPresetDigit(index);
    });
    calls.onHistoryNav = whileEditorLives<bool, int>(shared, [](Ed &ed, CanvasView &, int step) {
        return ed.hooks().historyNav && ed.hooks().historyNav(step);
    });
    calls.onSelectAllOverride = whileEditorLives<bool>(shared, [](Ed &ed, CanvasView &) {
        return ed.hooks().selectAllOverride && ed.hooks().selectAllOverride();
    });
    // A selection change decides the inspector again: which side shows, its header and rows.
    calls.onSelectionChanged = whileEditorLives<void>(shared, [](Ed &ed, CanvasView &c) {
        // Emptying the canvas selection lets go of a chosen audio clip too (unless the
        // timeline empties it because an audio clip was chosen).
        if (ed.videoMode())
            ed.videoMode()->canvasSelectionChanged(c.document().selection().empty(),
                                                   c.document().cardSelected());
        ed.showInspectorSide();
        if (ed.inspectorMode())
            ed.inspectorMode()->updateInspectorMode();
        // A chosen HTML object is what a double click opens next: its preview's page gets
        // its render process meanwhile.
        if (HTMLEditPreviewPages::selectionHoldsHTMLObject(c.document()))
            HTMLEditPreviewPages::warm();
        if (ed.isVideoMode()) {
            ed.videoMode()->syncVideoTimeline();
            ed.videoMode()->updateVideoToolbarState();
            ed.videoMode()->autoScrollTimelineToSelection();
        }
    });
    calls.onStyleLiveUpdate = whileEditorLives<void>(shared, [](Ed &ed, CanvasView &c) {
        TextEditingSession &text = c.textEditor().session();
        if (text.mainOpen() || text.calloutOpen()) {
            // While text is typed only the size row follows the editor's font size.
            if (LabeledSlider *size =
                    ed.inspector() ? ed.inspector()->slider("fontSizeLS") : nullptr)
                size->setValue(text.editingFontSize);
            return;
        }
        if (ed.inspectorMode())
            ed.inspectorMode()->syncObjectControls();
    });
    calls.onAnnotationEdited = whileEditorLives<void>(shared, [](Ed &ed, CanvasView &) {
        if (ed.inspectorMode() && ed.inspectorMode()->hooks().updateSelectionNotice)
            ed.inspectorMode()->hooks().updateSelectionNotice();
    });

    // The window's keys and pointer.
    if (EditorKeyWindow *window = editor.window()) {
        window->onCommandS =
            whileEditorLives<bool, bool>(shared, [](Ed &ed, CanvasView &c, bool shift) {
                // Text being typed is part of what is saved.
                if (c.document().commitTextField)
                    c.document().commitTextField();
                return handleCommandKey(ed, QStringLiteral("s"), shift);
            });
        // Ctrl+B is the cut of video mode (the timeline menus show it on 分割); elsewhere it
        // shows or hides the history.
        window->onToggleSidebar = whileEditorLives<bool>(shared, [](Ed &ed, CanvasView &) {
            if (ed.videoMode()->isVideoMode())
                ed.videoMode()->videoCut();
            else
                ed.panels().toggleSidebar();
            return true;
        });
        window->onToggleInspector = whileEditorLives<bool>(shared, [](Ed &ed, CanvasView &) {
            ed.panels().toggleInspector();
            return true;
        });
        // Space plays a video; in image mode the window handles it the usual way, and a text
        // being typed on the canvas takes it as a character.
        window->onSpace = whileEditorLives<bool>(shared, [](Ed &ed, CanvasView &c) {
            if (!ed.videoMode()->isVideoMode() || typingOnCanvas(c))
                return false;
            ed.videoMode()->videoTogglePlay();
            return true;
        });
        // Video mode's keys work wherever the focus is in the window, but not in a text typed
        // on the canvas (text fields never offer them).
        window->onKey = whileEditorLives<bool, QWidget *, const QKeyEvent &>(
            shared, [](Ed &ed, CanvasView &c, QWidget *focus, const QKeyEvent &key) {
                if (!ed.videoMode()->isVideoMode() || typingOnCanvas(c))
                    return false;
                const bool canvasFocused = focus && (focus == &c || c.isAncestorOf(focus));
                return ed.videoMode()->handleShortcutKey(key.key(), key.modifiers(), canvasFocused);
            });
        window->onMouseMoved = whileEditorLives<void, const QMouseEvent &>(
            shared, [](Ed &ed, CanvasView &c, const QMouseEvent &event) {
                // A focused canvas has the move already.
                if (c.hasFocus() || !ed.window())
                    return;
                const QPoint at = event.scenePosition().toPoint();
                if (ed.window()->childAt(at) == &c)
                    c.pointerMoved(c.mapFrom(ed.window(), QPointF(at)));
            });
    }

    // The second group: captures, smart objects, video, drops and framing.
    calls.onReplaceCapture = whileEditorLives<void, const CapturedImage &>(
        shared, [](Ed &ed, CanvasView &, const CapturedImage &next) { ed.replaceCapture(next); });
    calls.onUndoBeyondStack =
        whileEditorLives<bool>(shared, [](Ed &ed, CanvasView &) { return ed.undoCapture(); });
    calls.onRedoBeyondStack =
        whileEditorLives<bool>(shared, [](Ed &ed, CanvasView &) { return ed.redoCapture(); });
    calls.onEditSmartObject =
        whileEditorLives<void, std::size_t>(shared, [](Ed &ed, CanvasView &, std::size_t index) {
            if (ed.hooks().editSmartObject)
                ed.hooks().editSmartObject(int(index));
        });
    // Video mode's replies; outside it a movie object brings no audio and no timeline, and the
    // keys and the crop act on the image as usual.
    calls.onVideoClipAdded = whileEditorLives<void, const QString &>(
        shared, [](Ed &ed, CanvasView &, const QString &path) {
            if (!ed.videoMode()->isVideoMode())
                return;
            ed.videoMode()->ensureClipAudioSource(path);
            ed.videoMode()->syncVideoTimeline();
            ed.refreshEditedMark();
        });
    calls.onVideoFrameStep = whileEditorLives<void, int>(
        shared, [](Ed &ed, CanvasView &, int step) { ed.videoMode()->frameStep(step); });
    calls.onVideoTogglePlay = whileEditorLives<void>(
        shared, [](Ed &ed, CanvasView &) { ed.videoMode()->videoTogglePlay(); });
    // A sound dropped on the canvas or the timeline becomes an audio clip at the playhead; an
    // image has no timeline to hold it.
    calls.onDropAudio = whileEditorLives<void, const std::filesystem::path &>(
        shared, [](Ed &ed, CanvasView &, const std::filesystem::path &file) {
            if (ed.isVideoMode()) {
                if (ed.videoMode()->addAudioClipAtPlayhead(file))
                    ed.refreshEditedMark();
            } else
                DebugLog::log("drop: a sound dropped on an image is not used");
        });
    // A drop must not make an object of the open document: in video mode that is the movie.
    calls.documentURLProvider = whileEditorLives<std::optional<std::filesystem::path>>(
        shared, [](Ed &ed, CanvasView &) -> std::optional<std::filesystem::path> {
            if (const VideoTrack *track = ed.isVideoMode() ? ed.videoMode()->track() : nullptr)
                return track->url;
            return ed.document().currentHistoryURL;
        });
    calls.onVideoCrop = whileEditorLives<void, const QRectF &>(
        shared, [](Ed &ed, CanvasView &, const QRectF &r) { ed.videoMode()->applyVideoCrop(r); });
    // Every undo step carries the video state held beside the canvas (audio lanes, trims, base
    // settings); outside video mode there is none.
    calls.captureExternalState = whileEditorLives<std::optional<QByteArray>>(
        shared, [](Ed &ed, CanvasView &) { return ed.videoMode()->captureExternalState(); });
    calls.applyExternalState = whileEditorLives<void, const QByteArray &>(
        shared, [](Ed &ed, CanvasView &, const QByteArray &bytes) {
            ed.videoMode()->applyExternalState(bytes);
        });
    calls.onContentResized =
        whileEditorLives<void>(shared, [](Ed &ed, CanvasView &) { ed.applyFit(); });
    calls.onCardMoved = whileEditorLives<void>(shared, [](Ed &ed, CanvasView &) {
        if (!ed.framingInspector())
            return;
        syncFramingControls(*ed.framingInspector());
        // The user-edited flag, a current preset marked modified once, the edited mark.
        ed.framingInspector()->markFramingEdited();
    });
    calls.onEdited = whileEditorLives<void>(shared, [](Ed &ed, CanvasView &) {
        ed.refreshEditedMark();
        if (ed.isVideoMode())
            ed.videoMode()->syncVideoTimeline();
    });
    calls.onEditRestored = whileEditorLives<void>(shared, [](Ed &ed, CanvasView &) {
        // The framing inspector shows the restored framing before the edited mark changes.
        ed.syncBackgroundControls();
        if (ed.framingInspector())
            ed.framingInspector()->refreshPanel();
        if (ed.hooks().updatePresetBar)
            ed.hooks().updatePresetBar();
        if (ed.hooks().rebuildFrameGrids)
            ed.hooks().rebuildFrameGrids();
        // The annotation inspector shows the restored values too, also when the selection
        // stayed the same (no selection change re-reads it then).
        if (ed.inspectorMode())
            ed.inspectorMode()->syncObjectControls();
        ed.refreshEditedMark();
    });

    // The crop tool's release: the cut capture replaces this one through the capture history,
    // so an undo past the canvas's own steps brings the uncut capture back.
    calls.applyCrop =
        whileEditorLives<void, const QRectF &>(shared, [](Ed &, CanvasView &c, const QRectF &rect) {
            CardTransforms transforms(c.document());
            transforms.onReplaceCapture = c.onReplaceCapture;
            transforms.onVideoCrop = c.onVideoCrop;
            transforms.applyCrop(rect);
        });
    calls.installOn(*editor.canvas());
    // Video objects follow their movies' projects; the movie being edited is never embedded.
    editor.canvas()->linkedVideo =
        LinkedVideoProjects::reader([shared]() -> std::optional<std::filesystem::path> {
            if (const VideoTrack *track =
                    shared->life && shared->isVideoMode() ? shared->videoMode()->track() : nullptr)
                return track->url;
            return std::nullopt;
        });
}

} // namespace pictavo
