/*
 * Connects the editor window to the object that runs video mode, with calls going both ways. The
 * window forwards entering, leaving, waiting and saving to video_, and video_ reaches back through
 * callbacks for the canvas, the chrome, the terminal pane and the shell's dialogs.
 * installVideoMode sets up both directions and has to run before the forwarding calls, which use
 * video_ unchecked. The panels are built before a movie is entered, because the chrome changes
 * touch the sidebar rows and the inspector.
 */
#include "editor/window/AnnotationEditor.h"

#include "editor/video/VideoExports.h"
#include "editor/video/VideoMode.h"
#include "editor/window/SmartObjectOpening.h"

#include "canvas/CanvasView.h"
#include "canvas/interaction/CardTransforms.h"
#include "editor/framing/FramingControlSync.h"
#include "editor/framing/FramingInspector.h"
#include "editor/framing/FramingPresetSection.h"
#include "editor/framing/ObjectFramingActions.h"
#include "editor/framing/ObjectShadowSection.h"
#include "editor/inspector/AnnotationInspector.h"
#include "editor/inspector/InspectorBuilders.h"
#include "editor/inspector/InspectorModeController.h"
#include "editor/inspector/ObjectPicker.h"
#include "editor/inspector/StylePresetGrids.h"
#include "editor/inspector/ToolSwitching.h"
#include "editor/sidebars/DocumentSwitch.h"
#include "editor/sidebars/HistorySidebar.h"
#include "editor/state/EditorToolTables.h"
#include "editor/terminal/EditorTerminal.h"
#include "editor/terminal/TerminalSessions.h"
#include "editor/video/KeyframeBar.h"
#include "editor/window/CaptureHistory.h"
#include "editor/window/CollaboratorWindows.h"
#include "editor/window/EditorFullScreen.h"
#include "editor/window/EditorRegistry.h"
#include "editor/window/EditorSharing.h"
#include "editor/window/EditorToolPills.h"
#include "editor/window/EditorWindowGeometry.h"
#include "editor/window/ExportProgressPanel.h"
#include "editor/wiring/CanvasWiring.h"
#include "editor/wiring/CentredPlacement.h"
#include "editor/wiring/CentredRowLayout.h"
#include "editor/wiring/LibraryFollower.h"
#include "editor/wiring/SidePanels.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "foundation/Toast.h"
#include "kit/accordion/AccordionHeaderView.h"
#include "kit/controls/EditorButtons.h"
#include "kit/feedback/EditorSelectionNotice.h"
#include "kit/hosting/CanvasScrollView.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "kit/hosting/FillView.h"
#include "kit/icons/KitIcons.h"
#include "kit/pills/DragShareView.h"
#include "kit/pills/HoverPill.h"
#include "kit/pills/PulldownPill.h"
#include "kit/shell/EditorRailButton.h"
#include "kit/shell/EditorShellView.h"
#include "kit/shell/EditorToolStrip.h"
#include "kit/tabs/InspectorTabBar.h"
#include "kit/theme/EditorTheme.h"
#include "kit/video/EditorVideoControls.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "video/playback/VideoTrack.h"

#include "video/fcpxml/VideoObjectInfos.h"

#include <QCoreApplication>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <atomic>

// The window's side of video mode: installing it, the window chrome it changes, and the calls
// the window forwards to it.
namespace pictavo {

void AnnotationEditor::installVideoMode() {
    // The editor outlives its video mode (it is reset first in the destructor).
    VideoMode::Hooks h;
    // The getters read the member when they are called, so the video mode gets what the window
    // holds at that moment, null included, and not a pointer fixed at install time.
    h.canvas = [this] { return canvas_; };
    h.scrollView = [this]() -> QScrollArea * { return scroll_; };
    h.window = [this]() -> QWidget * { return window_; };
    h.installCanvas = [this](CanvasView *canvas) { installCanvas(canvas); };
    h.applyFit = [this] { applyFit(); };
    h.setVideoChrome = [this](bool video) { setVideoChrome(video); };
    h.syncTerminalPane = [this] { syncTerminalPane(); };
    // The flag is cleared before the mark and the rows are refreshed, so anything they read from
    // it is already the clean state.
    h.documentClean = [this] {
        document_.setUserEditedFraming(false);
        refreshEditedMark();
        historySidebar_->updateRowStates();
    };
    h.terminalContentKey = [this] { return QString::fromStdString(terminalContentKey()); };
    h.rebindTerminalKey = [this](const QString &oldKey) {
        terminal_->rebindKey(oldKey.toStdString());
    };
    h.syncFramingControls = [this] { syncBackgroundControls(); };
    h.relieveMallocPressure = [](double seconds) { relieveMallocPressure(seconds); };
    h.centerContainer = [this]() -> QWidget * { return centerContainer_; };
    h.imageBottomBar = [this]() -> QWidget * { return imageBottomBar_; };
    h.holdInspectorBuild = [this](bool held) { holdAnnotationRows(held); };
    // The hooks are moved away here, so a callback added to h below this line would not reach the
    // video mode. The timeline and export hooks are filled in afterwards through references
    // obtained from the new object.
    video_ = std::make_unique<VideoMode>(std::move(h));
    TimelineEditHooks &edits = video_->timelineEditHooks();
    // The shell hook is looked up on each question, so one set after installation still takes
    // effect, and an empty one is skipped.
    edits.questionShown = [](QMessageBox &box) {
        if (shellHooks().questionShown)
            shellHooks().questionShown(box);
    };
    // The rows' menu reaches the audio clips' own edits (each one undo step).
    VideoMode *video = video_.get();
    // These lambdas hold the plain pointer, which is good only while video_ owns this object.
    // Replacing video_ means installing the callbacks again.
    edits.deleteTimelineSelection = [video] { video->deleteTimelineSelection(); };
    edits.duplicateAudioClip = [video](int i) { video->duplicateAudioClip(i); };
    edits.deleteAudioClip = [video](int i) { video->deleteAudioClip(i); };
    edits.rippleDeleteAudio = [video](int i) { video->rippleDeleteAudio(i); };
    edits.setAudioLink = [video](int i, bool linked) { video->setAudioLink(i, linked); };
    // The key handling has a hook table of its own, so deleting a clip is registered there too and
    // both routes end in the same call.
    video->keysHooks().deleteAudioClip = [video](int i) { video->deleteAudioClip(i); };
    // Unlike documentClean, this only redraws the mark and the rows; it leaves the framing flag
    // alone.
    edits.refreshEditedState = [this] {
        refreshEditedMark();
        historySidebar_->updateRowStates();
    };

    // The video exports use the editor's progress sheet, its mixed sound and the shell's hooks.
    VideoExports::Hooks &x = video_->exports().hooks();
    // Collects the edit afresh on each call, so an export sees the clips, transitions and sound as
    // they are when it asks.
    x.request = [this] {
        VideoBakeRequest r;
        r.clips = video_->state().clips;
        r.transitions = video_->state().transitions;
        r.audioClips = effectiveAudioClips();
        // Without a canvas the objects keep their default value and the request still carries
        // clips and sound.
        if (canvas_)
            r.objects = videoObjectInfos(canvas_->document().annotations());
        return r;
    };
    x.showProgress = [this](const std::optional<QString> &title) { showExportProgress(title); };
    x.updateProgress = [this](double f) { updateExportProgress(f); };
    x.endProgress = [this] { endExportProgress(); };
    // A progress panel that does not exist counts as not shown.
    x.progressShown = [this] { return exportProgress_ && exportProgress_->isShown(); };
    x.cancelRequested = [this] { return exportCancelRequested(); };
    x.chooseSavePath = [this](const QString &suggested, const QString &ext, const QString &title,
                              bool folder) {
        // A shell hook replaces the dialog completely. It receives only the suggested path and the
        // extension; the title and the folder choice matter to the dialog alone.
        if (shellHooks().chooseSavePath)
            return shellHooks().chooseSavePath(suggested, ext);
        return VideoExports::fileDialog(window_, suggested, ext, title, folder);
    };
    x.questionShown = [](QMessageBox &box) {
        if (shellHooks().questionShown)
            shellHooks().questionShown(box);
    };
    x.recordUsage = [](const QString &name, const QVariantMap &properties) {
        if (shellHooks().recordUsage)
            shellHooks().recordUsage(name, properties);
    };
}

// Runs in both directions, on entering and on leaving. The crop tool is dropped on entering but
// not selected again on leaving.
void AnnotationEditor::setVideoChrome(bool video) {
    if (imageBottomBar_)
        imageBottomBar_->setVisible(!video);
    if (!video && centerContainer_) {
        // The canvas goes back down to the image bar.
        QResizeEvent again(centerContainer_->size(), centerContainer_->size());
        // The event carries the current size as both old and new, say 800x600 twice, because Qt
        // sends no resize event for an unchanged size and the container's resize handling has to
        // run again. sendEvent delivers before it returns, so the event can live on the stack.
        QCoreApplication::sendEvent(centerContainer_, &again);
    }
    const auto &pills = pills_->pills();
    // The crop pill may be absent from the map or present as null; both cases are passed over.
    if (auto crop = pills.find(Tool::crop); crop != pills.end() && crop->second)
        crop->second->setVisible(!video);
    if (video && state_.tools.currentTool == Tool::crop) {
        // The crop tool has nothing to cut in a video; an open terminal pane stays open.
        const bool terminalOpen = state_.window.terminalOpen;
        selectTool(Tool::select);
        // Switching tools can close the pane, which is why its state was read beforehand. A pane
        // that was already closed stays closed.
        if (terminalOpen && !state_.window.terminalOpen)
            setTerminalOpen(true);
    }
    // Qt replaces [*] with the modified mark while the window is flagged as modified, so both
    // titles have to keep it.
    if (window_)
        window_->setWindowTitle(
            (video ? LE(QString::fromUtf8("Pictavo — 動画編集")) : QStringLiteral("Pictavo")) +
            QStringLiteral("[*]"));
    historySidebar_->updateRowStates();
    // Comes after the tool switch, so the inspector picks its mode with the crop tool already
    // gone.
    if (modeController_)
        modeController_->updateInspectorMode();
    // Lays the window out now instead of on a later event, so sizes read right after this call are
    // up to date.
    if (window_ && window_->layout())
        window_->layout()->activate();
}

// Answers false while video_ is null, before installation or once the destructor has reset it, so
// it can be asked at any time.
bool AnnotationEditor::isVideoMode() const {
    return video_ && video_->isVideoMode();
}

void AnnotationEditor::enterVideoMode(const std::filesystem::path &url, bool force) {
    // Video mode lays the inspector out for its clips and marks the sidebar's rows: it needs
    // them built.
    ensurePanelsBuilt();
    // Ended before the movie comes in: while document_.cloudEditSession is set, quickSave and
    // donePressed send the save to the cloud file.
    endCloudSession();
    video_->enterVideoMode(url, force);
}

void AnnotationEditor::exitVideoMode() {
    video_->exitVideoMode();
}

// The URL becomes the current history entry before video mode is entered, so code that runs during
// the entry already sees it. The rows and the terminal pane follow once the entry call has
// returned.
void AnnotationEditor::openVideoHere(const std::filesystem::path &url) {
    ensurePanelsBuilt();
    document_.currentHistoryURL = url;
    video_->enterVideoMode(url, false);
    historySidebar_->updateRowStates();
    syncTerminalPane();
}

void AnnotationEditor::awaitVideoReady(double timeoutSeconds, std::function<void(bool)> done) {
    video_->awaitVideoReady(timeoutSeconds, std::move(done));
}

// The parent is tried first, and the project is saved here only if that did not apply. donePressed
// reads ok from the answer and treats a missing key as false, which keeps a linked movie's window
// open.
nlohmann::json AnnotationEditor::videoSaveProjectReporting() {
    // An HTML object's nested editor has no project of its own: it saves into its parent.
    if (applyHtmlNested(false))
        return {{"ok", true}, {"appliedToParent", true}};
    return video_->saveProjectReporting();
}

} // namespace pictavo
