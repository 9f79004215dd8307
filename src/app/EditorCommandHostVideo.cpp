/*
 * Carries the control commands' video requests to the editor window behind the hooks: most go
 * straight to its video mode, a few to the editor itself or to a timeline, minimap or toolbar
 * view. The hooks keep no copy of editor state here; each call starts again from editor() and
 * tests the views and track it may find absent. Wide row indices pass through rowIndex before they
 * reach the timeline's int parameters. The host's own methods at the middle open video windows and
 * hand them out as adapters, and stillOpen later looks those adapters up in the host's map.
 */
#include "app/EditorCommandHostVideo.h"

#include "app/EditorCommandHost.h"
#include "canvas/CanvasView.h"
#include "editor/sidebars/HistorySidebar.h"
#include "editor/video/AudioHooks.h"
#include "editor/video/VideoBar.h"
#include "editor/video/VideoMode.h"
#include "editor/window/AnnotationEditor.h"
#include "editor/window/EditorRegistry.h"
#include "video/playback/VideoTrack.h"
#include "video/timeline/TLHoverButton.h"
#include "video/timeline/VideoMinimapView.h"
#include "video/timeline/VideoTimelineView.h"

#include <QString>

#include <algorithm>
#include <limits>

namespace pictavo {

namespace {

// An index the timeline's int holds; anything larger names no row either.
int rowIndex(std::int64_t index) {
    // Clamping replaces a plain cast, which would wrap: 4294967298 would turn into 2 and pick a
    // real row. Here it becomes 2147483647, and -7 becomes -1, while 0 and up to the int limit
    // pass unchanged.
    return int(std::clamp<std::int64_t>(index, -1, std::numeric_limits<int>::max()));
}

} // namespace

// The path is used as it comes: a leading "~" is not expanded here, unlike the video object calls
// in EditorCommandHostMedia.
void EditorVideoHooks::debugEnterVideoMode(const std::string &path, bool force) {
    editor()->enterVideoMode(std::filesystem::path(path), force);
}

// In video mode the write-back or project save runs without asking hasUnsavedEdits; a still
// document is stashed as a draft only when that test says so.
void EditorVideoHooks::debugProtectDocument() {
    AnnotationEditor &e = *editor();
    if (e.isVideoMode()) {
        // A nested HTML child writes back to its parent object instead of saving a project.
        if (!e.applyHtmlNested(false))
            e.videoSaveProjectReporting();
        // Leaving here keeps a video window out of the draft stash below, which serves still
        // documents.
        return;
    }
    if (e.hasUnsavedEdits()) {
        // The text field is committed before the stash, so that text still being typed is part of
        // the document the draft is made from.
        e.canvas()->document().commitTextField();
        e.document().stashDraftIfUnsaved();
    }
}

// True says only that the request was handed over. Whether the video is ready is learned through
// debugAwaitVideoReady.
bool EditorVideoHooks::debugBeginBlankVideo(QSizeF size, double seconds, const Color &color) {
    editor()->videoMode().presentBlankVideo(size, seconds, color);
    return true;
}

// The result arrives through done, not as a return value; done is moved on, so it must not be used
// here afterwards.
void EditorVideoHooks::debugAwaitVideoReady(double timeoutSeconds,
                                            std::function<void(bool)> done) {
    editor()->awaitVideoReady(timeoutSeconds, std::move(done));
}

// A missing path is passed on as none rather than as an empty string, so video mode can tell the
// two apart.
nlohmann::json EditorVideoHooks::debugSaveVideoProject(const std::optional<std::string> &path) {
    return editor()->videoMode().debugSaveVideoProject(
        path ? std::optional(QString::fromStdString(*path)) : std::nullopt);
}

nlohmann::json EditorVideoHooks::debugTimelineViewport() {
    return editor()->videoMode().debugTimelineViewport();
}

nlohmann::json EditorVideoHooks::debugTimelineRows() {
    return editor()->videoMode().debugTimelineRows();
}

CommandEditor::VideoToolbarState EditorVideoHooks::debugVideoToolbar() {
    const VideoBar *bar = editor()->videoMode().videoBar();
    // A QPointer turns null when its button is deleted, so a button that is gone reads as
    // disabled.
    const auto enabled = [](const QPointer<TLHoverButton> &button) {
        return button && button->isEnabled();
    };
    return bar ? VideoToolbarState{enabled(bar->cutButton), enabled(bar->keyframeButton)}
               : VideoToolbarState{};
}

double EditorVideoHooks::debugTimelineDuration() {
    const VideoTrack *track = editor()->videoMode().track();
    // -1 stands for no track, which keeps it apart from a timeline of length 0.
    return track ? track->timeline.timelineDuration() : -1;
}

void EditorVideoHooks::debugVideoSeek(double t) {
    editor()->videoMode().debugVideoSeek(t);
}

// The same path as a click on the minimap: the bottom timeline follows and centres.
void EditorVideoHooks::debugMinimapSeek(double t) {
    // Without a minimap, or before its onSeek callback is set, the request does nothing.
    VideoMinimapView *minimap = editor()->videoMode().minimap();
    if (minimap && minimap->onSeek)
        minimap->onSeek(t);
}

void EditorVideoHooks::debugTogglePlay() {
    editor()->videoMode().videoTogglePlay();
}

void EditorVideoHooks::debugSetTimelineZoom(double v) {
    editor()->videoMode().debugSetTimelineZoom(v);
}

void EditorVideoHooks::debugSetBarHeight(double h) {
    editor()->videoMode().debugSetBarHeight(h);
}

void EditorVideoHooks::debugToggleLoop() {
    editor()->videoMode().videoToggleLoop();
}

// As the track header's settings button does, without an anchor view.
void EditorVideoHooks::debugShowTrackSettings(bool isAudio, std::int64_t index) {
    editor()->videoMode().showTrackSettings(isAudio, rowIndex(index));
}

// A key at the playhead on the selected annotations; nothing outside video mode.
void EditorVideoHooks::debugVideoAddKeyframe() {
    if (editor()->isVideoMode())
        editor()->videoMode().videoAddKeyframe();
}

// Six steps through the view's own mouse handling, on rows brought up to date first.
void EditorVideoHooks::debugTimelineDragBar(std::int64_t ann, double fromT, double toT) {
    VideoMode &video = editor()->videoMode();
    if (video.timelineSyncPending())
        video.syncVideoTimelineNow();
    // The view is fetched after the pending sync, so the row number is looked up among the current
    // rows and not those from before the last edit.
    if (VideoTimelineView *timeline = video.timelineView())
        timeline->debugDragBar(rowIndex(ann), fromT, toT, 6);
}

void EditorVideoHooks::debugClearTrimPreview() {
    if (VideoTimelineView *timeline = editor()->videoMode().timelineView())
        timeline->debugClearTrimPreview();
}

void EditorVideoHooks::debugSetTrimPreview(std::int64_t ann, bool right) {
    if (VideoTimelineView *timeline = editor()->videoMode().timelineView())
        timeline->debugSetTrimPreview(rowIndex(ann), right);
}

std::optional<std::int64_t> EditorVideoHooks::convertBaseVideoToClip(bool recordingUndo,
                                                                     bool quiet) {
    const auto index = editor()->videoMode().convertBaseVideoToClip(recordingUndo, quiet);
    // The test is on whether an index exists, not on its value, so a clip at index 0 is returned
    // as 0 and not as none.
    return index ? std::optional(std::int64_t(*index)) : std::nullopt;
}

std::vector<std::array<double, 4>> EditorVideoHooks::debugDrainHeadLog() {
    std::vector<std::array<double, 4>> samples;
    // This must stay a reference: clearing a copy would leave playback's log full, and the next
    // call would return the same samples again.
    auto &log = editor()->videoMode().playback().headDrawLog();
    // Each sample is flattened in the fixed order host, lag, t, src; src is converted because the
    // array holds only doubles.
    for (const auto &s : log)
        samples.push_back({s.host, s.lag, s.t, double(s.src)});
    log.clear();
    return samples;
}

// The history and save state the video commands leave behind: which file the history row and
// the video edit belong to, and whether anything is unsaved.
nlohmann::json EditorVideoHooks::debugHistoryState() {
    AnnotationEditor &e = *editor();
    const auto path = [](const std::optional<std::filesystem::path> &p) -> nlohmann::json {
        return p ? nlohmann::json(p->string()) : nlohmann::json(nullptr);
    };
    // Keys are present in every reply. A missing path becomes JSON null, and trackURL is null
    // whenever the window is not in video mode.
    return {{"ok", true},
            {"activeHistoryURL", path(e.documentURL())},
            {"trackURL", path(e.isVideoMode() ? e.videoMode().documentURL() : std::nullopt)},
            {"isVideoMode", e.isVideoMode()},
            {"userEditedFraming", e.document().userEditedFraming()},
            {"unsaved", e.hasUnsavedEdits()},
            {"rows", AudioHooks::historyRows(e.historySidebar().urls(), e.documentURL())}};
}

// The host's video windows.

CommandEditor *EditorCommandHost::presentVideoNewWindow(const std::string &path) {
    return adapterFor(AnnotationEditor::presentVideoNewWindow(std::filesystem::path(path)));
}

CommandEditor *EditorCommandHost::presentBlankVideo(QSizeF size, double seconds,
                                                    const Color &color, bool newWindow) {
    return adapterFor(AnnotationEditor::presentBlankVideo(size, seconds, color, newWindow));
}

// The pointer is only compared, never followed, so a caller may ask about an editor it has held
// for a long time. A match alone is not enough: the adapter can still be in the map when its
// editor() is already null.
bool EditorCommandHost::stillOpen(CommandEditor *editor) {
    for (const auto &[annotationEditor, adapter] : adapters_)
        if (adapter.get() == editor)
            return adapter->editor() != nullptr;
    return false;
}

// --- Reports, trims, cuts, ranges, reverse, transitions and keys: video mode's own hooks.

nlohmann::json EditorVideoHooks::debugVideoInfo() {
    return editor()->videoMode().debugVideoInfo();
}

nlohmann::json EditorVideoHooks::debugVideoState() {
    return editor()->videoMode().debugVideoState();
}

void EditorVideoHooks::debugCanvasDrag(QPointF from, QPointF to) {
    editor()->videoMode().debugCanvasDrag(from.x(), from.y(), to.x(), to.y());
}

// The cut names both parts of every split by their control ids, taken before anything else can
// move them; the second part's fresh identity gets its id here.
nlohmann::json EditorVideoHooks::debugVideoCut(std::optional<double> t,
                                               std::optional<std::vector<std::int64_t>> indices) {
    nlohmann::json reply = editor()->videoMode().debugVideoCut(t, std::move(indices));
    // A reply with no "cut" entry goes back unchanged.
    if (auto cut = reply.find("cut"); cut != reply.end())
        for (nlohmann::json &part : *cut) {
            // The parts are edited by reference so the ids land in the reply itself. A part with
            // index 2 and newIndex 3 gains the id of object 2 as "id" and that of object 3 as
            // "newId". at() throws if either index is missing.
            part["id"] = objectIds().debugUID(part.at("index").get<std::int64_t>());
            part["newId"] = objectIds().debugUID(part.at("newIndex").get<std::int64_t>());
        }
    return reply;
}

// Neither this removal nor the two after it orders or limits a and b; both ends reach video mode
// as given.
bool EditorVideoHooks::debugRemoveClipRange(double a, double b) {
    return editor()->videoMode().debugRemoveClipRange(a, b);
}

void EditorVideoHooks::debugRemoveRange(double a, double b) {
    editor()->videoMode().debugRemoveRange(a, b);
}

std::int64_t EditorVideoHooks::debugRemoveRangeRippling(double a, double b) {
    return editor()->videoMode().debugRemoveRangeRippling(a, b);
}

bool EditorVideoHooks::splitBaseVideoAtPlayhead() {
    return editor()->videoMode().splitBaseVideoAtPlayhead();
}

// Either end may be left out and stays none, which differs from a trim at time 0. The clip trim
// below does the same.
nlohmann::json EditorVideoHooks::debugVideoTrim(std::optional<double> tIn,
                                                std::optional<double> tOut) {
    return editor()->videoMode().debugVideoTrim(tIn, tOut);
}

nlohmann::json EditorVideoHooks::debugVideoClipTrim(std::int64_t ann, std::optional<double> tIn,
                                                    std::optional<double> tOut) {
    return editor()->videoMode().debugVideoClipTrim(rowIndex(ann), tIn, tOut);
}

// Three requests are possible, since none is passed on as distinct from both true and false.
bool EditorVideoHooks::debugVideoReverse(std::optional<bool> on) {
    return editor()->videoMode().debugVideoReverse(on);
}

void EditorVideoHooks::debugVideoAppendReversed() {
    editor()->videoMode().debugVideoAppendReversed();
}

std::int64_t EditorVideoHooks::debugVideoClipCount() {
    return editor()->videoMode().debugVideoClipCount();
}

void EditorVideoHooks::debugClearVideoClips() {
    editor()->videoMode().debugClearVideoClips();
}

nlohmann::json EditorVideoHooks::debugSetTransition(std::int64_t clip, const std::string &type,
                                                    double duration) {
    // A clip index beyond int stays beyond every boundary count once clamped.
    return editor()->videoMode().debugSetTransition(rowIndex(clip), QString::fromStdString(type),
                                                    duration);
}

// Annotation and key are clamped separately: annotation 1 with key 4294967296 arrives as 1 and
// 2147483647, where a cast would have named key 0.
void EditorVideoHooks::debugShowEasePopover(std::int64_t ann, std::int64_t key) {
    editor()->videoMode().debugShowEasePopover(rowIndex(ann), rowIndex(key));
}

nlohmann::json EditorVideoHooks::debugSelectKeyframe(std::int64_t ann, std::int64_t key) {
    return editor()->videoMode().debugSelectKeyframe(rowIndex(ann), rowIndex(key));
}

nlohmann::json EditorVideoHooks::debugVCProbe() {
    return editor()->videoMode().debugVCProbe();
}

nlohmann::json EditorVideoHooks::debugToolbarProbe() {
    return editor()->videoMode().debugToolbarProbe();
}

} // namespace pictavo
