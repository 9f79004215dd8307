#pragma once

#include "document/Color.h"
#include "document/payload/CapturedImage.h"
#include "editor/inspector/InspectorProbes.h"
#include "foundation/KeyCombo.h"
#include "foundation/ShortcutAction.h"

#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace pictavo {

class CanvasView;
class ObjectIds;
class StylePresetGrids;

// An editor as the control commands reach it. The editor window implements it; tests fake it
// around a real canvas.
class CommandEditor {
public:
    virtual ~CommandEditor() = default;

    virtual CanvasView &canvas() = 0;
    virtual ObjectIds &objectIds() = 0;
    // The path of the document the editor's terminal was opened for.
    virtual std::string terminalContentKey() const = 0;
    // Shows or hides the terminal pane, as its header button does.
    virtual void debugToggleTerminal() = 0;
    // The description of the open document ("ok": true, "open": true, ...).
    virtual nlohmann::json debugCurrentFileInfo() = 0;
    // The terminal pane's state.
    virtual nlohmann::json debugTerminalInfo() = 0;
    // Adds (or with `replace`, puts in place of the document's) the annotations of a JSON file;
    // the import's report.
    virtual nlohmann::json debugImportAnnotations(const std::string &path, bool replace) = 0;
    // Takes the tool of that raw value, as its toolbar button does; an unknown value does
    // nothing.
    virtual void debugSelectTool(std::int64_t raw) = 0;
    // What the editor's done button does.
    virtual void debugDone() = 0;

    // --- Keyframes, scenes and the review panel. An editor without the part named answers as
    // documented (the video mode, the inspector's curve editor, style presets, exports).
    // Brings the canvas's keyframe clip duration in line with the video; nothing outside video
    // mode.
    virtual void debugSyncKeyframeDuration() {}
    // Writes a PNG picture of the inspector's easing curve editor; false when there is none or
    // the file was not written.
    virtual bool debugEasingCurveShot(const std::string &path) {
        (void)path;
        return false;
    }
    // Applies the named annotation style preset to the annotation; false when no preset has
    // that name.
    virtual bool debugApplyAnnoPresetNamed(const std::string &name, std::int64_t index) {
        (void)name;
        (void)index;
        return false;
    }
    // The inspector's style preset areas, rebuilt after the preset commands changed a store;
    // none when the editor shows none.
    virtual StylePresetGrids *debugPresetGrids() { return nullptr; }
    // Brings the object controls in line with the selection after a preset was applied.
    virtual void debugSyncObjectControls() {}
    // Opens the inspector's gradient picker for the fill (or the stroke) on a new custom
    // gradient, as the custom gradient tile does.
    virtual void debugOpenGradientPicker(bool fill) { (void)fill; }
    // Fixes the card to a size (either side may be absent), re-aligns the card to
    // (alignX, alignY) with no offset, and brings the background controls up to date.
    virtual void debugFixCanvas(std::optional<double> width, std::optional<double> height,
                                double alignX, double alignY) {
        (void)width;
        (void)height;
        (void)alignX;
        (void)alignY;
    }
    // --- The framing inspector. An editor without one answers with nothing.
    // Brings the framing controls in line with the canvas after a framing command.
    virtual void debugSyncInspector() {}
    // The framing dump: the framing beside what the framing section shows of it.
    virtual nlohmann::json debugFramingState() { return nlohmann::json::object(); }
    // The tags of the swatches in the background-picture grid, in grid order.
    virtual std::vector<std::int64_t> debugBgImageTags() { return {}; }
    // --- The inspector's tabs and colour wells. An editor without an inspector does nothing.
    // Shows a tab: 1 colour, 2 and above detail, anything else basic.
    virtual void debugSetInspectorTab(std::int64_t index) { (void)index; }
    // Shows the colour tab and opens a well's colour popover: 0 stroke, 1 fill, 2 outline, 4 the
    // background (the selection cleared first), anything else the second outline.
    virtual void debugOpenColorWell(std::int64_t index) { (void)index; }
    // Exports the document (or the selection) to the path; true when the file was written.
    virtual bool debugExport(const std::string &path, bool selectionOnly) {
        (void)path;
        (void)selectionOnly;
        return false;
    }
    // The pixel size a whole-document export is written at when the canvas is too large to
    // export at its own density (then smaller, not missing); none when it is written whole.
    virtual std::optional<QSize> debugExportReducedTo() { return std::nullopt; }

    // --- Documents and the window. An editor without the part named answers as documented.
    // Writes the editable PNG (image with the embedded document); true when written.
    virtual bool debugExportEditable(const std::string &path) {
        (void)path;
        return false;
    }
    // Writes a picture of the editor window; true when written.
    virtual bool debugWindowImage(const std::string &path) {
        (void)path;
        return false;
    }
    virtual void debugQuickSave() {}
    // Closes the window as its close button does.
    virtual void debugClose() {}
    virtual bool hasTerminalSession() { return false; }
    virtual nlohmann::json debugFullScreenInfo() {
        return {{"ok", false}, {"error", "full screen is not available for this editor"}};
    }
    virtual void debugToggleFullScreen() {}
    virtual nlohmann::json debugFullScreenConfig(const nlohmann::json &args) {
        (void)args;
        return {{"ok", false}, {"error", "full screen is not available for this editor"}};
    }
    // Settles the current document as leaving it through the interface does, then opens the
    // image read from the file at `path` in this window; false when the user keeps the document.
    virtual bool debugOpenHere(const std::string &path, const CapturedImage &image) {
        (void)path;
        (void)image;
        return false;
    }
    // The side panel's toggles, as Ctrl+B (the history sidebar) and Ctrl+Alt+B (the whole
    // panel) do.
    virtual void debugToggleSidebar() {}
    virtual void debugToggleInspector() {}
    // The exact zoom of the canvas, held within the editor's limits; fit mode stays as it is.
    virtual void debugZoom(double factor) { (void)factor; }
    // Opens the history row at that index in this editor, the current document settled first;
    // false for an index outside the rows or a file that does not load.
    virtual bool debugSwitchHistory(std::int64_t index) {
        (void)index;
        return false;
    }
    // Chooses the history row at that index as a click does (behind the leave question); false
    // for an index outside the rows.
    virtual bool debugUISwitchHistory(std::int64_t index) {
        (void)index;
        return false;
    }
    // Chooses the document at the path as a click on its history row does.
    virtual void debugRequestSwitch(const std::string &path) { (void)path; }
    // Fixes the canvas to a size; a side not given keeps its value.
    virtual void debugSetCanvasSize(std::optional<double> width, std::optional<double> height) {
        (void)width;
        (void)height;
    }
    // --- The inspector and the window as a person uses them. An editor without a window has
    // no views, no window and no key receiver; the commands then answer {"ok": false}.
    virtual std::optional<InspectorViews> debugInspectorViews() { return std::nullopt; }
    // The window the editor's canvas is in.
    virtual QWidget *debugWindow() { return nullptr; }
    // Where a key typed into that window goes first: its focus widget, else the canvas.
    virtual QWidget *debugKeyReceiver() { return nullptr; }
    // Switches the canvas to the fit zoom and describes the result; empty without a window.
    virtual nlohmann::json debugFitState() { return nlohmann::json::object(); }
    // Shows the cloud library (true) or the local one (false) in the editor's sidebar.
    virtual void debugSetSidebarMode(bool cloud) { (void)cloud; }

    // --- Media analysis.
    // The movie the editor shows first (its video project's, else its first video object's);
    // "" when there is none.
    virtual std::string debugPrimaryVideoPath() { return {}; }
    // The level report of the project's export mix over output seconds from … to (to below 0:
    // the end), answered once on the main thread. Outside video mode: "not video mode".
    virtual void debugAnalyzeAudio(double from, double to,
                                   std::function<void(nlohmann::json)> completion) {
        (void)from;
        (void)to;
        completion({{"ok", false}, {"error", "not video mode"}});
    }

    // --- HTML objects. An editor without the part named answers as documented.
    // Opens annotation `index` for editing as a smart object, as a double click does; anything
    // that is not an object, and an index outside the list, is left alone.
    virtual void debugEditSmartObject(std::int64_t index) { (void)index; }
    // The movie at `path` placed as a video object at its natural size with its top-left corner
    // at `at` (canvas points), on top: the new index, else why nothing was placed.
    struct VideoObjectPlacement {
        std::int64_t index = -1;
        std::string error;
    };
    virtual VideoObjectPlacement addVideoObjectAt(const std::filesystem::path &path, QPointF at) {
        (void)path;
        (void)at;
        return {-1, "video objects cannot be placed in this editor"};
    }
    // Forgets what playback holds of video object `index` (its cached frames) and redraws.
    virtual void debugResetLiveObj(std::int64_t index) { (void)index; }
    // In video mode with the track paused: seeks it to where it is, so that a clip whose movie
    // changed shows its new frame at once. Nothing otherwise.
    virtual void debugReseekPausedVideo() {}

    // --- Video export, sound, video objects, look and snapshots. An editor without video mode
    // answers "not video mode" where a reply is given and changes nothing; an export it cannot
    // run leaves its refusal in the host's export status.
    // Starts the movie export (to `outputPath` when given, else named automatically); its
    // outcome, a refusal included, goes to the host's export status.
    virtual void debugStartVideoBake(const std::optional<std::string> &outputPath) {
        (void)outputPath;
    }
    // Starts the GIF export over the output seconds of `range` (all of them when none), at
    // `fps` frames a second, at most `maxWidth` pixels wide, without the done dialog. A refusal
    // at the start is in the host's export status when this returns.
    virtual void exportVideoGIF(const std::optional<std::string> &outputPath,
                                std::optional<std::pair<double, double>> range, double fps,
                                double maxWidth) {
        (void)outputPath;
        (void)range;
        (void)fps;
        (void)maxWidth;
    }
    // The length of the edited output in seconds; 0 outside video mode.
    virtual double debugOutputDuration() { return 0; }
    // Asks the running export to stop at its next check (the export's cancel flag).
    virtual void debugRequestExportCancel() {}

    // The whole mix: master, base, clip sounds and audio clips with their effective volumes.
    virtual nlohmann::json debugAudioMix() { return notVideoMode(); }
    // One undo step; the volume held to 0 … 2: {"ok": true, "masterVolume"}.
    virtual nlohmann::json debugSetMasterVolume(double volume) {
        (void)volume;
        return notVideoMode();
    }
    // What setClipAudio changes on the sound of video clips: the fields given, on every target.
    struct ClipAudioChange {
        std::vector<std::int64_t> indices; // ascending, without repeats
        std::optional<double> volume, fadeIn, fadeOut;
        std::optional<bool> muted, solo, on;
    };
    // Every target checked first (a video clip with sound), then one undo step for all:
    // {"ok": true, "clips": [...], "masterVolume"}, else why nothing changed.
    virtual nlohmann::json debugSetClipAudio(const ClipAudioChange &change) {
        (void)change;
        return notVideoMode();
    }
    // The audio clips, the video clips' sound fields and the selections, in any mode.
    virtual nlohmann::json debugAudioClips() {
        return {{"ok", true},
                {"audio", nlohmann::json::array()},
                {"clips", nlohmann::json::array()},
                {"baseLinkGroup", 0},
                {"selectedAnns", nlohmann::json::array()},
                {"selectedAudio", nlohmann::json::array()},
                {"playersPlaying", 0}};
    }
    // The meter level of audio clip `clip` at timeline second `t`: -1 no such clip, -2 no
    // peaks yet, 0 outside the clip, else its volume times the peak there.
    virtual double debugMixerLevel(std::int64_t clip, double t) {
        (void)clip;
        (void)t;
        return -1;
    }
    // Replaces the base video's volume envelope with the pairs [output time, volume] among
    // `points`, sorted by time (an empty list clears it).
    virtual void debugSetVolumeEnvelope(const std::vector<std::vector<double>> &points) {
        (void)points;
    }
    // The base video's own sound: a given mute and a given volume (held to 0 … 2).
    virtual void debugSetBaseAudio(std::optional<bool> muted, std::optional<double> volume) {
        (void)muted;
        (void)volume;
    }
    // Appends the audio file at `path` ("~" expanded) at timeline second `start`: {"ok": true,
    // "audioIndex", "clip"}, else why not.
    virtual nlohmann::json debugAddAudioClip(const std::string &path, double start,
                                             std::optional<double> volume,
                                             std::optional<double> fadeIn,
                                             std::optional<double> fadeOut) {
        (void)path;
        (void)start;
        (void)volume;
        (void)fadeIn;
        (void)fadeOut;
        return notVideoMode();
    }
    // Edits audio clip `index` with the keys of `opts` (the whole request): {"ok": true, "clip"}
    // with "invalidKeys" and "ignoredKeys" when any, else why nothing was applied.
    virtual nlohmann::json debugSetAudioClip(std::int64_t index, const nlohmann::json &opts) {
        (void)index;
        (void)opts;
        return notVideoMode();
    }
    // Deletes audio clip `index`; with `ripple` the later clips move earlier by its length.
    virtual nlohmann::json debugDeleteAudioClip(std::int64_t index, bool ripple) {
        (void)index;
        (void)ripple;
        return notVideoMode();
    }

    // The movie or GIF at `path` loaded and appended as a video object centred on `centre`
    // (image points): its index, or none when nothing was added.
    virtual std::optional<std::int64_t> debugAddVideoObject(const std::string &path,
                                                            QPointF centre) {
        (void)path;
        (void)centre;
        return std::nullopt;
    }
    // Swaps the source of video object `index` in place; false for an index that is not a
    // video object or an unreadable file.
    virtual bool debugReplaceVideoObject(std::int64_t index, const std::string &path) {
        (void)index;
        (void)path;
        return false;
    }
    // Starts the export of the still canvas with its video objects as a movie; the outcome goes
    // to the host's image-to-video status.
    virtual void debugExportImageAsVideo() {}
    // The output's width ÷ height (0: the footage's own), one undo step when it changed.
    virtual void debugSetVideoAspect(double ratio) { (void)ratio; }
    // The base video's colour correction: each value given, held to its range; a given curve
    // replaces the curve points. Nothing outside video mode.
    struct VideoColorChange {
        std::optional<double> brightness, contrast, saturation, temperature;
        std::optional<std::vector<std::pair<double, double>>> curve;
    };
    virtual void debugSetVideoColor(const VideoColorChange &change) { (void)change; }
    // The composited frame at the playhead written as PNG to `path` (a new file in the export
    // folder when none), after seeking to `seekTo` when given and refreshing the video objects'
    // frames when `refreshObjects`. None when no snapshot was written.
    struct Snapshot {
        std::string path;
        bool transparent = false;
    };
    virtual std::optional<Snapshot> debugVideoSnapshot(std::optional<double> seekTo,
                                                       bool refreshObjects,
                                                       const std::optional<std::string> &path) {
        (void)seekTo;
        (void)refreshObjects;
        (void)path;
        return std::nullopt;
    }

    // --- Video mode. An editor without video mode answers as an image editor does: "not video
    // mode", "no timeline", "no video", or nothing happens.
    // Loading: shows the movie, GIF or blank project file at `path` (with `force` re-read from
    // disk, the in-memory state discarded).
    virtual void debugEnterVideoMode(const std::string &path, bool force) {
        (void)path;
        (void)force;
    }
    // Settles the document before the window switches to another file: a nested HTML child
    // writes back, a video project is saved, an image with unsaved edits ends its text editing
    // and keeps a draft.
    virtual void debugProtectDocument() {}
    // Forgets the blank video's auto-save file and begins video mode on a blank track of that
    // many pixels, seconds and background; false when the editor cannot show video.
    virtual bool debugBeginBlankVideo(QSizeF size, double seconds, const Color &color) {
        (void)size;
        (void)seconds;
        (void)color;
        return false;
    }
    // `done` gets true once the current load is ready, false on a newer load or a time-out.
    virtual void debugAwaitVideoReady(double timeoutSeconds, std::function<void(bool)> done) {
        (void)timeoutSeconds;
        done(false);
    }
    virtual nlohmann::json debugSaveVideoProject(const std::optional<std::string> &path) {
        (void)path;
        return {{"ok", false}, {"error", "not video mode"}};
    }
    // Reading the video state.
    virtual nlohmann::json debugVideoInfo() { return {{"ok", false}, {"error", "not video mode"}}; }
    virtual nlohmann::json debugVideoState() {
        return {{"ok", true},          {"trimIn", -1},           {"trimOut", -1},
                {"tailExtension", 0},  {"timelineDuration", -1}, {"baseHidden", false},
                {"isMultiClip", false}, {"videoBaseGap", false},  {"liveFrames", nlohmann::json::array()},
                {"anns", nlohmann::json::array()}};
    }
    virtual nlohmann::json debugTimelineViewport() { return {{"ok", false}, {"error", "no timeline"}}; }
    virtual nlohmann::json debugTimelineRows() { return {{"ok", false}, {"error", "no timeline"}}; }
    // The enabled state of the video bar's cut and add-keyframe buttons (false without them).
    struct VideoToolbarState {
        bool cut = false;
        bool keyframe = false;
    };
    virtual VideoToolbarState debugVideoToolbar() { return {}; }
    // The output duration of the timeline; -1 without a track.
    virtual double debugTimelineDuration() { return -1; }
    // Playback and view.
    virtual void debugVideoSeek(double t) { (void)t; }
    virtual void debugMinimapSeek(double t) { (void)t; }
    virtual void debugTogglePlay() {}
    virtual void debugToggleLoop() {}
    virtual void debugSetTimelineZoom(double v) { (void)v; }
    virtual void debugSetBarHeight(double h) { (void)h; }
    // Interface drivers.
    virtual void debugTimelineDragBar(std::int64_t ann, double fromT, double toT) {
        (void)ann;
        (void)fromT;
        (void)toT;
    }
    virtual void debugCanvasDrag(QPointF from, QPointF to) {
        (void)from;
        (void)to;
    }
    virtual void debugShowTrackSettings(bool isAudio, std::int64_t index) {
        (void)isAudio;
        (void)index;
    }
    virtual void debugClearTrimPreview() {}
    virtual void debugSetTrimPreview(std::int64_t ann, bool right) {
        (void)ann;
        (void)right;
    }
    // Timeline editing. Each returns the editor's reply dictionary where it has one.
    // Splits the targets (none: the selection) at t (none: the playhead).
    virtual nlohmann::json debugVideoCut(std::optional<double> t,
                                         std::optional<std::vector<std::int64_t>> indices) {
        (void)t;
        (void)indices;
        return {{"ok", false}, {"error", "not video mode"}};
    }
    // Removes the output range [a, b] from the clips of a hidden base; false when too short.
    virtual bool debugRemoveClipRange(double a, double b) {
        (void)a;
        (void)b;
        return false;
    }
    // Cuts [a, b] from the base footage only.
    virtual void debugRemoveRange(double a, double b) {
        (void)a;
        (void)b;
    }
    // Cuts [a, b] and ripples the annotations; the number of annotations changed.
    virtual std::int64_t debugRemoveRangeRippling(double a, double b) {
        (void)a;
        (void)b;
        return 0;
    }
    // Cuts the selected clip or the base video at the playhead; false when refused.
    virtual bool splitBaseVideoAtPlayhead() { return false; }
    virtual nlohmann::json debugVideoTrim(std::optional<double> tIn, std::optional<double> tOut) {
        (void)tIn;
        (void)tOut;
        return {{"ok", false}, {"error", "no video"}};
    }
    virtual nlohmann::json debugVideoClipTrim(std::int64_t ann, std::optional<double> tIn,
                                              std::optional<double> tOut) {
        (void)ann;
        (void)tIn;
        (void)tOut;
        return {{"ok", false}, {"error", "no video"}};
    }
    // The index of the clip annotation the base video became; none when refused.
    virtual std::optional<std::int64_t> convertBaseVideoToClip(bool recordingUndo, bool quiet) {
        (void)recordingUndo;
        (void)quiet;
        return std::nullopt;
    }
    // Reverse playback on, off or (none) toggled; the state afterwards.
    virtual bool debugVideoReverse(std::optional<bool> on) {
        (void)on;
        return false;
    }
    virtual void debugVideoAppendReversed() {}
    virtual std::int64_t debugVideoClipCount() { return 0; }
    virtual void debugClearVideoClips() {}
    virtual nlohmann::json debugSetTransition(std::int64_t clip, const std::string &type,
                                              double duration) {
        (void)clip;
        (void)type;
        (void)duration;
        return {{"ok", false}, {"error", "not video mode"}};
    }
    // The rows that read the video bar, the keyframes on the timeline and the history.
    // The playhead draw samples [host, lag, t, src], oldest first; the log is emptied.
    virtual std::vector<std::array<double, 4>> debugDrainHeadLog() { return {}; }
    virtual nlohmann::json debugHistoryState() { return {{"ok", true}, {"isVideoMode", false}}; }
    virtual void debugShowEasePopover(std::int64_t ann, std::int64_t key) {
        (void)ann;
        (void)key;
    }
    virtual void debugVideoAddKeyframe() {}
    virtual nlohmann::json debugSelectKeyframe(std::int64_t ann, std::int64_t key) {
        (void)ann;
        (void)key;
        return {{"ok", true}, {"segHidden", true}, {"curveHidden", true}, {"seg", -2},
                {"cp", nlohmann::json::array()}};
    }
    virtual nlohmann::json debugVCProbe() {
        return {{"ok", true},         {"groupExists", false}, {"headerHidden", true},
                {"cardHidden", true}, {"bodyHidden", true},   {"isVideoMode", false},
                {"globalHidden", true}};
    }
    virtual nlohmann::json debugToolbarProbe() {
        const nlohmann::json none = nlohmann::json::object();
        return {{"ok", true},  {"play", none},
                {"loop", none}, {"cut", none},
                {"key", none},  {"loopConstraints", nlohmann::json::array()},
                {"loopTAMIC", false}};
    }

protected:
    static nlohmann::json notVideoMode() { return {{"ok", false}, {"error", "not video mode"}}; }
};

// The editors the control commands address.
class CommandHost {
public:
    virtual ~CommandHost() = default;

    // The command target when one is set, else the most recently opened editor, else null.
    virtual CommandEditor *debugCurrent() = 0;
    // The editor that shows the document a terminal session was opened for; null when that
    // editor is closed or shows another document now.
    virtual CommandEditor *editorForTerminalSession(const std::string &sessionId) = 0;
    // The editor the current command addresses (null clears it).
    virtual void setCommandTarget(CommandEditor *editor) = 0;
    virtual int editorCount() = 0;
    // Editors kept alive in the background.
    virtual int heldEditorCount() = 0;
    // Opens the image read from the file at `path` in a new editor window and gives that
    // editor; null when the host cannot open windows.
    virtual CommandEditor *presentImage(const std::string &path, const CapturedImage &image) {
        (void)path;
        (void)image;
        return nullptr;
    }

    // --- New windows for the document commands (null: the host cannot open windows).
    // A new editor on the image read from the file at `path` (its embedded document restored)
    // in a window of its own.
    virtual CommandEditor *openInNewEditor(const std::string &path, const CapturedImage &image) {
        (void)path;
        (void)image;
        return nullptr;
    }
    // A new editor on a test image or a blank canvas of that many pixels.
    virtual CommandEditor *openTestImage(int width, int height) {
        (void)width;
        (void)height;
        return nullptr;
    }
    virtual CommandEditor *openBlankCanvas(int width, int height) {
        (void)width;
        (void)height;
        return nullptr;
    }

    // --- Video windows (null: the host cannot open windows).
    // Whether `editor`, given by this host earlier, is still open: a command that answers later
    // checks before it touches the editor again.
    virtual bool stillOpen(CommandEditor *editor) { return editor != nullptr; }
    // The movie, GIF or blank project file at `path` in a new editor window.
    virtual CommandEditor *presentVideoNewWindow(const std::string &path) {
        (void)path;
        return nullptr;
    }
    // A new blank video in the front window or (with `newWindow`) a new one.
    virtual CommandEditor *presentBlankVideo(QSizeF size, double seconds, const Color &color,
                                             bool newWindow) {
        (void)size;
        (void)seconds;
        (void)color;
        (void)newWindow;
        return nullptr;
    }

    // --- The application's settings window and interface language; none when the host has
    // neither.
    // Shows the settings window and, with a tab, selects it (clamped to the window's tabs);
    // answers the selected tab's name.
    virtual std::optional<std::string> debugOpenSettings(std::optional<int> tab) {
        (void)tab;
        return std::nullopt;
    }
    // Stores the language code as the user's choice (the empty code removes the choice) and
    // applies it; answers the raw value of the language now in effect.
    virtual std::optional<std::string> debugSetLanguage(const std::string &code) {
        (void)code;
        return std::nullopt;
    }
    // Stores (with none, clears) the action's global shortcut through the hot-key centre; false
    // when the host has no hot-key centre.
    virtual bool debugSetShortcut(ShortcutAction action, std::optional<KeyCombo> combo) {
        (void)action;
        (void)combo;
        return false;
    }
    // The stored global shortcuts by action and the number of hot keys registered now; none
    // without a hot-key centre.
    struct ShortcutState {
        std::map<std::string, KeyCombo> assigned;
        int registered = 0;
    };
    virtual std::optional<ShortcutState> debugShortcutState() { return std::nullopt; }
    // Shows the quick-access overlay for the capture at the path; false when it does not load
    // (or the host has no overlay).
    virtual bool debugShowPanel(const std::string &path) {
        (void)path;
        return false;
    }
    // The radial capture menu: "show" shows it at the mouse, "hide" dismisses it, anything else
    // toggles it. With `shot`, while the menu shows, a snapshot of its panel grown by 40 points
    // is written there as PNG after the reply; `shotStarted` says whether one was started.
    // Answers whether the menu shows; none without a radial menu.
    virtual std::optional<bool> debugShakeMenu(const std::string &mode,
                                               const std::optional<std::string> &shot,
                                               bool &shotStarted) {
        (void)mode;
        (void)shot;
        shotStarted = false;
        return std::nullopt;
    }

    // --- The application-wide export statuses (one for all editors). The export's outcome is
    // written on the main thread; its progress may be written from the exporter's threads.
    // The outcome of the last movie or GIF export; none while one runs (and before the first).
    // This and the progress are read from any thread: "videoExportStatus" runs on the
    // connection's thread.
    virtual std::optional<nlohmann::json> debugVideoBake() { return std::nullopt; }
    // The running export's progress, 0 … 1.
    virtual double debugVideoBakeProgress() { return 0; }
    // The outcome of the last image-to-video export; none while one runs (and before the
    // first). Cleared by the command that starts one.
    virtual std::optional<nlohmann::json> debugImageVideoExport() { return std::nullopt; }
    virtual void clearImageVideoExport() {}
};

} // namespace pictavo
