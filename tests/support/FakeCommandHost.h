/*
 * Gives the control commands a host whose answers and side effects are plain members, which a test
 * sets beforehand and reads afterwards. The host opens editors, keeps them alive in opening order
 * and picks the one a command acts on; an editor applies annotation edits to its real canvas and
 * answers much of the rest from its fields, noting the call. Many video, sound and export calls
 * turn on `videoMode`, so a test enters it first, by a call or by setting the flag. An export only
 * marks a status record as running, and it stays so until the test calls `finishExport` on the
 * editor that started it.
 */
#pragma once

// The command host the control tests, the dispatcher's fuzz check and the control benchmarks
// share: editors around real offscreen canvases that record what the commands ask of them.

#include "canvas/CanvasView.h"
#include "canvas/automation/ObjectIds.h"
#include "control/commands/CommandHost.h"
#include "document/payload/AudioClipDict.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace pictavo::test {

// A folder of this process's own, removed when it ends, for the snapshots named anew: they never
// meet another run's files in the shared temporary folder.
inline QString ownSnapshotFolder() {
    // Made on the first call and shared by every later caller in the process, so editors that keep
    // the default folder write their snapshots side by side; the numbering in `debugVideoSnapshot`
    // keeps these apart.
    static QTemporaryDir folder;
    return folder.path();
}

// The application-wide export statuses: a movie or GIF export runs from its start until the
// test finishes it; its progress is an atomic, as the exporters' threads write it.
struct FakeExports {
    // Empty until a result or a refusal is known: `startExport` clears it, and `finishExport` or a
    // refusal fills it, so a poll during a run that has met no refusal finds nothing.
    std::optional<nlohmann::json> outcome;
    std::atomic<double> progress{0};
    bool running = false;
    // The image-as-video export has no running flag. The editor writes here only its refusal; a
    // test that wants another result sets it itself.
    std::optional<nlohmann::json> imageOutcome;
};

// An editor around a real offscreen canvas of `count` rectangles, recording what the session
// commands ask of it.
class FakeEditor : public CommandEditor {
public:
    FakeEditor(std::string contentKey, int count, QSizeF imageSize = QSizeF(200, 100))
        : FakeEditor(std::move(contentKey), count,
                     CapturedImage::solidColor(Qt::white, imageSize)) {}
    // `ids` is built from the document inside `view`, which works because members are initialised
    // in declaration order and `view` is declared first.
    FakeEditor(std::string contentKey, int count, CapturedImage capture)
        : view(std::move(capture)), ids(view.document()), key(std::move(contentKey)) {
        std::vector<Annotation> list;
        // The rectangles stand side by side with gaps of 5 points: for a count of 3 they span x 0
        // to 5, 10 to 15 and 20 to 25. None overlaps another, so a point inside one belongs to
        // that one alone.
        for (int i = 0; i < count; ++i)
            list.emplace_back(Tool::rect, QPointF(i * 10, 0), QPointF(i * 10 + 5, 5),
                              Color::rgba(0, 0, 1));
        view.document().setAnnotations(std::move(list));
    }

    CanvasView &canvas() override { return view; }
    ObjectIds &objectIds() override { return ids; }
    // The same string serves as the terminal's key and as the path in `debugCurrentFileInfo`;
    // opening a file here or entering video mode replaces it, so both answers follow the newest
    // path.
    std::string terminalContentKey() const override { return key; }
    void debugToggleTerminal() override { terminalShown = !terminalShown; }
    nlohmann::json debugCurrentFileInfo() override {
        nlohmann::json info{{"ok", true}, {"open", true}, {"path", key}};
        // The key is left out rather than sent empty, so a test can check a reply with no kind at
        // all. `videoTime` is likewise present only in video mode.
        if (!kind.empty())
            info["kind"] = kind;
        if (videoMode)
            info["videoTime"] = playhead;
        return info;
    }
    nlohmann::json debugTerminalInfo() override { return {{"ok", true}, {"shown", terminalShown}}; }
    void debugDone() override { ++doneCount; }
    void debugSelectTool(std::int64_t raw) override {
        // A raw value that names no tool leaves the current tool as it was.
        if (const auto tool = ToolInfo::fromRaw(raw))
            view.pointer().setTool(*tool);
    }
    nlohmann::json debugImportAnnotations(const std::string &path, bool replace) override {
        return {{"ok", true}, {"path", path}, {"replace", replace}};
    }
    void debugOpenGradientPicker(bool fill) override { gradientPickers.push_back(fill); }
    void debugSetInspectorTab(std::int64_t index) override { inspectorTabs.push_back(index); }
    void debugOpenColorWell(std::int64_t index) override { colorWells.push_back(index); }

    // The document commands: a terminal bound to the editor keeps it open.
    bool hasTerminalSession() override { return terminalBound; }
    void debugClose() override { ++closeCount; }
    // Takes over the path alone and reports success; the capture is ignored, so the canvas keeps
    // its pixels and annotations.
    bool debugOpenHere(const std::string &path, const CapturedImage &) override {
        key = path;
        return true;
    }

    // The window's view and history: the calls in order; a history of `historyRows` rows,
    // where a switch replaces the rectangles with as many as the row's index.
    void debugToggleSidebar() override { windowCalls.push_back("sidebar"); }
    void debugToggleInspector() override { windowCalls.push_back("inspector"); }
    void debugZoom(double factor) override { zooms.push_back(factor); }
    // The call is recorded before the range check, so a refused switch shows up in `windowCalls`
    // too. With the default 3 rows, indices 0 to 2 are accepted; index 2 leaves two equal
    // rectangles and index 0 an empty document, which lets a test tell from the count which row is
    // shown.
    bool debugSwitchHistory(std::int64_t index) override {
        windowCalls.push_back("switch " + std::to_string(index));
        if (index < 0 || index >= historyRows)
            return false;
        view.document().setAnnotations(std::vector<Annotation>(
            std::size_t(index), Annotation(Tool::rect, QPointF(0, 0), QPointF(5, 5),
                                           Color::rgba(0, 0, 1))));
        return true;
    }
    // Answers by the same range as `debugSwitchHistory` but leaves the document alone, and records
    // under "ui" so that a test can tell which of the two routes a command took.
    bool debugUISwitchHistory(std::int64_t index) override {
        windowCalls.push_back("ui " + std::to_string(index));
        return index >= 0 && index < historyRows;
    }
    void debugRequestSwitch(const std::string &path) override {
        windowCalls.push_back("request " + path);
    }

    // The inspector and window drivers: views a test builds, or none.
    std::optional<InspectorViews> debugInspectorViews() override { return views; }
    // The window comes from the inspector views, so without views there is no window either.
    QWidget *debugWindow() override { return views ? views->window.data() : nullptr; }
    QWidget *debugKeyReceiver() override { return keyReceiver; }
    void debugSetSidebarMode(bool cloud) override { sidebarModes.push_back(cloud); }

    // HTML objects: the smart objects opened; a movie placed as a video object at its corner,
    // 160 x 90, unless refused; the playback resets asked for.
    void debugEditSmartObject(std::int64_t index) override { smartEdits.push_back(index); }
    VideoObjectPlacement addVideoObjectAt(const std::filesystem::path &path, QPointF at) override {
        // Refused before anything is appended, so the annotation list and its indices stay as they
        // were.
        if (refuseVideoObjects)
            return {-1, "the fake refuses video objects"};
        // `at` is the top left corner here, while `debugAddVideoObject` takes the centre. The path
        // is not looked up on disk, so any string will do.
        Annotation a(Tool::object, at, at + QPointF(160, 90), Color::rgba(0, 0, 0));
        a.videoObjectPath = QString::fromStdString(path.string());
        a.videoSrcIn = 0;
        view.document().appendAnnotation(std::move(a));
        // The new object is last, so its index is the new size less one: appended after two
        // rectangles it gets index 2.
        return {std::int64_t(view.document().annotations().size()) - 1, {}};
    }
    void debugResetLiveObj(std::int64_t index) override { liveResets.push_back(index); }

    // Video mode: a track of `timelineDuration` seconds while `videoMode`; every call recorded
    // as text in `videoCalls`, in order, with its arguments.
    void debugEnterVideoMode(const std::string &path, bool force) override {
        // The suffix appears only for a forced entry, so "enter /a.mov" and "enter /a.mov force"
        // are different entries to compare against.
        videoCalls.push_back("enter " + path + (force ? " force" : ""));
        key = path;
        videoMode = true;
    }
    void debugProtectDocument() override { videoCalls.push_back("protect"); }
    bool debugBeginBlankVideo(QSizeF size, double seconds, const Color &color) override {
        // The size is cut to whole numbers, while `std::to_string` writes a double with six
        // decimals: 1280 x 720 for 5 seconds reads "blank 1280x720 5.000000". The other entries
        // that carry times have the same six decimals, and expected strings must match them.
        videoCalls.push_back("blank " + std::to_string(int(size.width())) + "x" +
                             std::to_string(int(size.height())) + " " + std::to_string(seconds));
        blankColor = color;
        videoMode = true;
        return true;
    }
    void debugAwaitVideoReady(double timeoutSeconds, std::function<void(bool)> done) override {
        readyWaits.push_back(timeoutSeconds);
        // The callback runs inside this call, before it returns, and the timeout is only noted.
        // Whatever the callback uses must therefore be ready before the wait is asked for.
        done(readyAnswer);
    }
    nlohmann::json debugSaveVideoProject(const std::optional<std::string> &path) override {
        videoCalls.push_back("save " + path.value_or("<none>"));
        return {{"ok", true}, {"path", path.value_or("auto")}};
    }
    nlohmann::json debugVideoInfo() override {
        // Outside video mode the base class answers, so a test gets the interface's own default
        // reply. `debugTimelineViewport` does the same.
        if (!videoMode)
            return CommandEditor::debugVideoInfo();
        return {{"ok", true},          {"duration", timelineDuration}, {"trimOut", trimOut},
                {"baseHidden", baseHidden}, {"tailExtension", tailExtension}};
    }
    nlohmann::json debugTimelineViewport() override {
        if (!videoMode)
            return CommandEditor::debugTimelineViewport();
        return {{"ok", true}, {"t", playhead}};
    }
    // Outside video mode the answer is -1, which no track length can be mistaken for;
    // `debugOutputDuration` answers 0 in that case.
    double debugTimelineDuration() override { return videoMode ? timelineDuration : -1; }
    VideoToolbarState debugVideoToolbar() override { return toolbar; }
    // The playhead takes the time as given, without a clamp to the track, so a test sees exactly
    // what the command passed. A seek inside `debugVideoSnapshot` is clamped instead.
    void debugVideoSeek(double t) override {
        videoCalls.push_back("seek " + std::to_string(t));
        playhead = t;
    }
    void debugMinimapSeek(double t) override {
        videoCalls.push_back("minimap " + std::to_string(t));
        playhead = t;
    }
    void debugTogglePlay() override { videoCalls.push_back("play"); }
    void debugToggleLoop() override { videoCalls.push_back("loop"); }
    void debugSetTimelineZoom(double v) override {
        videoCalls.push_back("zoom " + std::to_string(v));
    }
    void debugSetBarHeight(double h) override { videoCalls.push_back("bar " + std::to_string(h)); }
    void debugTimelineDragBar(std::int64_t ann, double fromT, double toT) override {
        videoCalls.push_back("drag " + std::to_string(ann) + " " + std::to_string(fromT) + " " +
                             std::to_string(toT));
    }
    void debugCanvasDrag(QPointF from, QPointF to) override {
        videoCalls.push_back("canvasDrag " + std::to_string(from.x()) + " " +
                             std::to_string(from.y()) + " " + std::to_string(to.x()) + " " +
                             std::to_string(to.y()));
    }
    void debugShowTrackSettings(bool isAudio, std::int64_t index) override {
        videoCalls.push_back(std::string("trackSettings ") + (isAudio ? "audio " : "ann ") +
                             std::to_string(index));
    }
    void debugClearTrimPreview() override { videoCalls.push_back("trimPreview off"); }
    void debugSetTrimPreview(std::int64_t ann, bool right) override {
        videoCalls.push_back("trimPreview " + std::to_string(ann) + (right ? " right" : " left"));
    }
    nlohmann::json debugVideoCut(std::optional<double> t,
                                 std::optional<std::vector<std::int64_t>> indices) override {
        std::string call = "cut";
        // A missing time and a missing list each get a word of their own. No arguments give "cut
        // t=playhead selection"; time 1.5 with indices 2 and 5 gives "cut t=1.500000 [2,5,]",
        // comma after the last index included. An empty list is written "[]" and so differs from
        // the selection.
        call += t ? " t=" + std::to_string(*t) : " t=playhead";
        if (indices) {
            call += " [";
            for (std::int64_t i : *indices)
                call += std::to_string(i) + ",";
            call += "]";
        } else {
            call += " selection";
        }
        videoCalls.push_back(call);
        return {{"ok", true}, {"count", 1}};
    }
    bool debugRemoveClipRange(double a, double b) override {
        videoCalls.push_back("removeClipRange " + std::to_string(a) + " " + std::to_string(b));
        // Only a range longer than 0.01 seconds counts as removed: 1 to 2 is true, while 1 to
        // 1.005 or a reversed range is false. The call is recorded either way.
        return b - a > 0.01;
    }
    void debugRemoveRange(double a, double b) override {
        videoCalls.push_back("removeRange " + std::to_string(a) + " " + std::to_string(b));
    }
    std::int64_t debugRemoveRangeRippling(double a, double b) override {
        videoCalls.push_back("ripple " + std::to_string(a) + " " + std::to_string(b));
        // A fixed count, whatever the range, that a test can look for in the command's reply.
        return 2;
    }
    bool splitBaseVideoAtPlayhead() override {
        videoCalls.push_back("split");
        return splitAllowed;
    }
    nlohmann::json debugVideoTrim(std::optional<double> tIn, std::optional<double> tOut) override {
        // An end that was not passed is written "-", so moving only the out point to 4 reads "trim
        // - 4.000000". `debugVideoClipTrim` writes its ends the same way after the annotation's
        // index. `trimOut` is not changed by either.
        videoCalls.push_back("trim " + (tIn ? std::to_string(*tIn) : "-") + " " +
                             (tOut ? std::to_string(*tOut) : "-"));
        return {{"ok", true}};
    }
    nlohmann::json debugVideoClipTrim(std::int64_t ann, std::optional<double> tIn,
                                      std::optional<double> tOut) override {
        videoCalls.push_back("clipTrim " + std::to_string(ann) + " " +
                             (tIn ? std::to_string(*tIn) : "-") + " " +
                             (tOut ? std::to_string(*tOut) : "-"));
        return {{"ok", true}};
    }
    std::optional<std::int64_t> convertBaseVideoToClip(bool recordingUndo, bool quiet) override {
        videoCalls.push_back(std::string("convert") + (recordingUndo ? " undo" : "") +
                             (quiet ? " quiet" : ""));
        // The index 3 is fixed and no annotation is added; clear `convertAllowed` to get the
        // refusal.
        return convertAllowed ? std::optional<std::int64_t>(3) : std::nullopt;
    }
    bool debugVideoReverse(std::optional<bool> on) override {
        // Without a value the call toggles: the first such call on a new editor turns reversing
        // on, the second turns it off.
        reversed = on.value_or(!reversed);
        return reversed;
    }
    void debugVideoAppendReversed() override { ++legacyClips; }
    std::int64_t debugVideoClipCount() override { return legacyClips; }
    void debugClearVideoClips() override { legacyClips = 0; }
    nlohmann::json debugSetTransition(std::int64_t clip, const std::string &type,
                                      double duration) override {
        videoCalls.push_back("transition " + std::to_string(clip) + " " + type + " " +
                             std::to_string(duration));
        // `boundaries` starts at 0, so a test has to raise it before a transition can be accepted:
        // at 2, clips 0 and 1 pass and clip 2 is refused. The call is recorded before this check.
        if (clip >= boundaries)
            return {{"ok", false}, {"error", "clip out of range"}, {"boundaries", boundaries}};
        return {{"ok", true}, {"clip", clip}};
    }
    std::vector<std::array<double, 4>> debugDrainHeadLog() override {
        // Hands the samples over and leaves the list empty in one step, so a second drain returns
        // nothing until the test adds more.
        return std::exchange(headSamples, {});
    }
    void debugShowEasePopover(std::int64_t ann, std::int64_t key) override {
        videoCalls.push_back("ease " + std::to_string(ann) + " " + std::to_string(key));
    }
    void debugVideoAddKeyframe() override { videoCalls.push_back("keyframe"); }
    nlohmann::json debugSelectKeyframe(std::int64_t ann, std::int64_t key) override {
        videoCalls.push_back("selectKey " + std::to_string(ann) + " " + std::to_string(key));
        // Only the record is this editor's; the reply is the base class's.
        return CommandEditor::debugSelectKeyframe(ann, key);
    }

    // Must stay declared before `ids`, which is constructed from this view's document and is
    // destroyed before it.
    CanvasView view;
    ObjectIds ids;
    std::optional<InspectorViews> views;
    // Not owned: the test that sets it keeps the widget alive while commands may ask for it.
    QWidget *keyReceiver = nullptr;
    std::string key;
    bool terminalBound = false;
    int closeCount = 0;
    std::string kind; // "blank" for a blank canvas; empty: not reported
    bool terminalShown = false;
    int doneCount = 0;
    std::vector<bool> gradientPickers; // the pickers opened: true for the fill
    std::vector<std::int64_t> inspectorTabs, colorWells; // the indices the commands passed
    std::vector<std::string> windowCalls;
    std::vector<double> zooms;
    // The bound for both history switches; at 0 every index is refused.
    std::int64_t historyRows = 3;
    std::vector<bool> sidebarModes;                     // true: the cloud library was asked for
    std::vector<std::int64_t> smartEdits, liveResets;
    bool refuseVideoObjects = false;

    // --- Video export, sound, video objects, look and snapshots: a video mode of
    // `outputDuration` seconds while `videoMode`; the exports of the host's slot; audio clips
    // whose files last `fileSeconds` (by path; a file not listed has no sound); clip sounds on
    // the annotations in `clipSound`; every change made counted in `mediaUndoSteps`.
    struct ClipSound {
        bool on = true, muted = false, solo = false;
        double volume = 1, fadeIn = 0, fadeOut = 0;
    };
    // The record to use is looked up at each call: the one `exports` points to when it is set,
    // otherwise the editor's own. An editor built without a host can therefore export as well.
    FakeExports &slot() { return exports ? *exports : ownExports; }
    static nlohmann::json clipDict(const AudioClipFields &clip, std::int64_t index) {
        // Written out as text and parsed again, which yields the plain `nlohmann::json` value that
        // the replies are built from.
        return nlohmann::json::parse(AudioClipDict::of(clip, index).dump());
    }
    // Writes the reason for a refusal into the outcome and leaves it alone when an export may
    // start. Missing video mode is named first, even if an export is running. A refusal during a
    // run does not end that run: `running` stays true and `finishExport` later overwrites the
    // message.
    void refuseExportUnlessIdle() {
        if (!videoMode)
            slot().outcome = nlohmann::json{{"ok", false}, {"error", "not video mode"}};
        else if (slot().running)
            slot().outcome = nlohmann::json{
                {"ok", false}, {"error", "a video export/save is already in progress"}};
    }
    // Shared by the movie and GIF exports. It returns false with the reason already in the
    // outcome, so callers need not look at the result.
    bool startExport(const std::optional<std::string> &path, std::string ext) {
        refuseExportUnlessIdle();
        if (!videoMode || slot().running)
            return false;
        // The previous result, progress and cancel request are all cleared before the new run; a
        // leftover cancel would make `finishExport` report this run as cancelled.
        slot().outcome.reset();
        slot().progress = 0;
        slot().running = true;
        cancelRequested = false;
        // With no path, the extension completes a fixed name, for example "/exports/auto.mov".
        // Nothing is written there.
        exportPath = path.value_or("/exports/auto" + ext);
        return true;
    }
    // Ends the running export as the editor's task does.
    void finishExport() {
        // The cancel flag and the path belong to the editor, while the status may be shared, so
        // this has to be called on the editor that started the export. Called after a cancel
        // request it reports `cancelled`, otherwise the path.
        slot().running = false;
        slot().outcome = cancelRequested
                             ? nlohmann::json{{"ok", false}, {"cancelled", true}}
                             : nlohmann::json{{"ok", true}, {"path", exportPath}};
    }
    void debugStartVideoBake(const std::optional<std::string> &outputPath) override {
        // Requests are noted before the check, so a refused one is in the list as well; the GIF
        // requests work alike.
        movieExports.push_back(outputPath);
        startExport(outputPath, ".mov");
    }
    void exportVideoGIF(const std::optional<std::string> &outputPath,
                        std::optional<std::pair<double, double>> range, double fps,
                        double maxWidth) override {
        gifExports.push_back({outputPath, range, fps, maxWidth});
        startExport(outputPath, ".gif");
    }
    double debugOutputDuration() override { return videoMode ? outputDuration : 0; }
    // Only leaves a mark: the export goes on running until `finishExport` turns the mark into a
    // cancelled outcome.
    void debugRequestExportCancel() override { cancelRequested = true; }

    nlohmann::json debugAudioMix() override {
        if (!videoMode)
            return notVideoMode();
        nlohmann::json list = nlohmann::json::array();
        // A muted clip counts as 0; the others multiply master and clip volume, so 0.5 and 1.5
        // give 0.75.
        for (std::size_t i = 0; i < audio.size(); ++i)
            list.push_back({{"index", i},
                            {"effectiveVolume", audio[i].muted ? 0 : masterVolume * audio[i].volume}});
        return {{"ok", true}, {"masterVolume", masterVolume}, {"audioClips", list}};
    }
    nlohmann::json debugSetMasterVolume(double volume) override {
        if (!videoMode)
            return notVideoMode();
        // Counted once the call is accepted, even if the volume stays the same; a refused call
        // adds no step. The volume is then held to 0 to 2, so 3 becomes 2, and the reply carries
        // the held value.
        ++mediaUndoSteps;
        masterVolume = std::clamp(volume, 0.0, 2.0);
        return {{"ok", true}, {"masterVolume", masterVolume}};
    }
    nlohmann::json debugSetClipAudio(const ClipAudioChange &change) override {
        if (!videoMode)
            return notVideoMode();
        if (change.indices.empty())
            return {{"ok", false}, {"error", "missing index / id / indices"}};
        // The whole list is checked before the first change, so one unknown index leaves every
        // clip and the undo count untouched. The loop below relies on it: `clipSound[i]` would
        // otherwise create an entry for an unknown index.
        for (const std::int64_t i : change.indices)
            if (!clipSound.count(i))
                return {{"ok", false},
                        {"error", "index " + std::to_string(i) +
                                      " is not a video clip with audio (see audioMix.clipAudio)"}};
        // One step for the whole call, however many clips it names.
        ++mediaUndoSteps;
        nlohmann::json clips = nlohmann::json::array();
        for (const std::int64_t i : change.indices) {
            ClipSound &c = clipSound[i];
            // A field that was not passed keeps its value. Volume is held to 0 to 2; the fades
            // have only a lower bound of 0, as no clip length is known here.
            c.volume = change.volume ? std::clamp(*change.volume, 0.0, 2.0) : c.volume;
            c.fadeIn = change.fadeIn ? std::max(*change.fadeIn, 0.0) : c.fadeIn;
            c.fadeOut = change.fadeOut ? std::max(*change.fadeOut, 0.0) : c.fadeOut;
            c.muted = change.muted.value_or(c.muted);
            c.solo = change.solo.value_or(c.solo);
            c.on = change.on.value_or(c.on);
            clips.push_back({{"index", i}, {"volume", c.volume}, {"muted", c.muted},
                             {"solo", c.solo}, {"on", c.on}, {"fadeIn", c.fadeIn},
                             {"fadeOut", c.fadeOut}});
        }
        return {{"ok", true}, {"clips", clips}, {"masterVolume", masterVolume}};
    }
    nlohmann::json debugAudioClips() override {
        nlohmann::json reply = CommandEditor::debugAudioClips();
        // Adds the test's clips to the base class's reply under "audio", in list order, so a
        // clip's place there is also the index the other audio calls take.
        for (std::size_t i = 0; i < audio.size(); ++i)
            reply["audio"].push_back(clipDict(audio[i], std::int64_t(i)));
        return reply;
    }
    // The negative answers are codes, not levels: -1 for an index out of range and -2 for a file
    // with no peaks. A time outside the clip is plain silence, 0.
    double debugMixerLevel(std::int64_t clip, double t) override {
        if (clip < 0 || clip >= std::int64_t(audio.size()))
            return -1;
        const AudioClipFields &a = audio[std::size_t(clip)];
        const auto peaks = peaksByFile.find(a.path.toStdString());
        if (peaks == peaksByFile.end() || peaks->second.empty())
            return -2;
        // Both ends count as inside: a clip from 1 to 3 seconds has a level at exactly 1 and
        // exactly 3.
        if (t < a.start || t > a.start + a.duration)
            return 0;
        // Peaks are laid out at 60 per second of the source file, so the time is first moved from
        // the timeline into the file. At t 2, with the clip starting at 1 and `srcIn` 0.5, this is
        // 1.5 seconds, bucket 90. Past the end the last peak is used; `size() - 1` depends on the
        // check for empty peaks above.
        const auto bucket = std::min(std::size_t((t - a.start + a.srcIn) * 60),
                                     peaks->second.size() - 1);
        // Only the clip's own volume is applied; mute and master volume do not enter into this
        // level.
        return a.volume * peaks->second[bucket];
    }
    void debugSetVolumeEnvelope(const std::vector<std::vector<double>> &points) override {
        // Kept exactly as passed, and before the mode check, so a test can see what the command
        // sent even when nothing is applied.
        envelopeSent = points;
        if (!videoMode)
            return;
        envelope.clear();
        // Points that are not a pair are dropped, and the rest are sorted by their first number,
        // then by the second. Sending {4, 1}, {2}, {0, 0.5} leaves {0, 0.5}, {4, 1}.
        for (const auto &p : points)
            if (p.size() == 2)
                envelope.push_back(p);
        std::sort(envelope.begin(), envelope.end());
    }
    void debugSetBaseAudio(std::optional<bool> muted, std::optional<double> volume) override {
        if (!videoMode)
            return;
        // A value that was not passed keeps its old setting, so mute and volume can be changed
        // separately.
        baseMuted = muted.value_or(baseMuted);
        baseVolume = volume ? std::clamp(*volume, 0.0, 2.0) : baseVolume;
    }
    nlohmann::json debugAddAudioClip(const std::string &path, double start,
                                     std::optional<double> volume, std::optional<double> fadeIn,
                                     std::optional<double> fadeOut) override {
        if (!videoMode)
            return notVideoMode();
        // `fileSeconds` takes the place of the disk: a path not listed there is "not found" even
        // if such a file exists, and a listed one need not exist.
        const auto seconds = fileSeconds.find(path);
        if (seconds == fileSeconds.end())
            return {{"ok", false}, {"error", "file not found: " + path}};
        ++mediaUndoSteps;
        AudioClipFields clip;
        clip.path = QString::fromStdString(path);
        // A start before 0 is moved to 0, so a clip asked for at -1 begins with the timeline.
        clip.start = std::max(start, 0.0);
        clip.duration = seconds->second;
        clip.volume = std::clamp(volume.value_or(1), 0.0, 2.0);
        // A fade cannot outlast its clip: 6 seconds on a 4 second file becomes 4. The length
        // listed in `fileSeconds` must not be negative, because `std::clamp` needs a lower bound
        // no greater than the upper one.
        clip.fadeIn = std::clamp(fadeIn.value_or(0), 0.0, clip.duration);
        clip.fadeOut = std::clamp(fadeOut.value_or(0), 0.0, clip.duration);
        audio.push_back(clip);
        const std::int64_t index = std::int64_t(audio.size()) - 1;
        return {{"ok", true}, {"audioIndex", index}, {"clip", clipDict(clip, index)}};
    }
    // Returns the finished refusal, or nothing when the index may be used. Callers ask first and
    // only then index `audio`, as the cast to `std::size_t` is right only for a checked index.
    std::optional<nlohmann::json> badAudioIndex(std::int64_t index) {
        if (!videoMode)
            return notVideoMode();
        if (index >= 0 && index < std::int64_t(audio.size()))
            return std::nullopt;
        return nlohmann::json{{"ok", false},
                              {"error", "bad audio index " + std::to_string(index) +
                                            " (audio clip count " + std::to_string(audio.size()) +
                                            " — list them with audioClips)"}};
    }
    // The volume and the flags; the other keys are the real editor's.
    nlohmann::json debugSetAudioClip(std::int64_t index, const nlohmann::json &opts) override {
        if (auto refusal = badAudioIndex(index))
            return *refusal;
        AudioClipFields &clip = audio[std::size_t(index)];
        nlohmann::json invalid = nlohmann::json::object();
        std::vector<std::string> ignored;
        bool applied = false;
        // Each option ends in one of three ways: applied, listed as invalid when the key is known
        // but its type is wrong, or ignored when the key is not handled here, such as "fadeIn".
        // Inside the loop `key` is the option's name and hides the editor's member `key`.
        for (const auto &[key, value] : opts.items()) {
            if (key == "volume" && value.is_number()) {
                clip.volume = std::clamp(value.get<double>(), 0.0, 2.0);
                applied = true;
            } else if (key == "volume") {
                invalid[key] = "expected a number";
            } else if (key == "muted" && value.is_boolean()) {
                clip.muted = value.get<bool>();
                applied = true;
            } else if (key == "muted") {
                // A wrong type does not stop the loop: with volume "loud" and muted true, the mute
                // is applied, the reply is ok and "volume" is listed under `invalidKeys`.
                invalid[key] = "expected a boolean";
            } else if (key != "index" && key != "cmd" && key != "id") {
                // The three keys that address the command are skipped silently, since they are no
                // settings of the clip.
                ignored.push_back(key);
            }
        }
        nlohmann::json reply =
            applied ? nlohmann::json{{"ok", true}, {"clip", clipDict(clip, index)}}
                    : nlohmann::json{{"ok", false},
                                     {"error", "nothing to apply — pass start/t, srcIn, "
                                               "srcOut|duration, volume, fadeIn, fadeOut, muted, "
                                               "locked, hidden or name"}};
        if (!invalid.empty())
            reply["invalidKeys"] = invalid;
        if (!ignored.empty())
            reply["ignoredKeys"] = ignored;
        return reply;
    }
    nlohmann::json debugDeleteAudioClip(std::int64_t index, bool ripple) override {
        if (auto refusal = badAudioIndex(index))
            return *refusal;
        // A copy, because the erase below ends the element's life while the ripple and the reply
        // still need its start, duration and path.
        const AudioClipFields gone = audio[std::size_t(index)];
        audio.erase(audio.begin() + index);
        // Only clips that start at or after the removed clip's end move left by its duration.
        // Removing 2 to 5 moves a clip at 6 to 3, while one that started at 4, within the removed
        // span, stays.
        if (ripple)
            for (AudioClipFields &a : audio)
                if (a.start >= gone.start + gone.duration)
                    a.start = std::max(a.start - gone.duration, 0.0);
        return {{"ok", true},
                {"deleted", AudioClipDict::lastPathComponent(gone.path).toStdString()},
                {"audioCount", audio.size()},
                {"rippled", ripple}};
    }

    // Video objects: a movie that exists is placed 160 x 90 about its centre.
    std::optional<std::int64_t> debugAddVideoObject(const std::string &path,
                                                    QPointF centre) override {
        // Unlike `addVideoObjectAt`, this needs a real file on disk, so a test has to create one.
        if (refuseVideoObjects || !std::filesystem::is_regular_file(path))
            return std::nullopt;
        // Half of 160 x 90, so a centre of (100, 50) gives corners (20, 5) and (180, 95).
        const QPointF half(80, 45);
        Annotation a(Tool::object, centre - half, centre + half, Color::rgba(0, 0, 0));
        a.videoObjectPath = QString::fromStdString(path);
        view.document().appendAnnotation(std::move(a));
        return std::int64_t(view.document().annotations().size()) - 1;
    }
    bool debugReplaceVideoObject(std::int64_t index, const std::string &path) override {
        const auto &list = view.document().annotations();
        // The range is checked before the cast, and the path test accepts only annotations that
        // hold a video; a plain rectangle is refused.
        if (index < 0 || index >= std::int64_t(list.size()) ||
            list[std::size_t(index)].videoObjectPath.isEmpty())
            return false;
        // Only the request is kept; the annotation still names its old file afterwards.
        replacedSources.push_back({index, path});
        return true;
    }
    void debugExportImageAsVideo() override {
        ++imageExports;
        // Without a video object the refusal is written at once. With one, the outcome is left as
        // it was, for the test to fill in.
        if (!view.hasVideoObjects())
            slot().imageOutcome = nlohmann::json{{"ok", false}, {"error", "no video object"}};
    }
    void debugSetVideoAspect(double ratio) override { aspects.push_back(ratio); }
    void debugSetVideoColor(const VideoColorChange &change) override {
        if (!videoMode)
            return;
        // Absent values keep their setting and the others are held to their range: brightness and
        // temperature to -1 to 1, contrast and saturation to 0 to 2. A brightness of 1.5 becomes
        // 1.
        color.brightness = change.brightness ? std::clamp(*change.brightness, -1.0, 1.0)
                                             : color.brightness;
        color.contrast = change.contrast ? std::clamp(*change.contrast, 0.0, 2.0) : color.contrast;
        color.saturation =
            change.saturation ? std::clamp(*change.saturation, 0.0, 2.0) : color.saturation;
        color.temperature = change.temperature ? std::clamp(*change.temperature, -1.0, 1.0)
                                               : color.temperature;
        // A change without a curve keeps the earlier one, so moving a slider does not reset it.
        if (change.curve)
            color.curve = change.curve;
    }
    // A picture of the card's size, named anew in `snapshotFolder` when no path is given.
    std::optional<Snapshot> debugVideoSnapshot(std::optional<double> seekTo, bool refreshObjects,
                                               const std::optional<std::string> &path) override {
        // The seek and the refresh count come before the mode check, so they take effect even when
        // no snapshot is made.
        if (seekTo)
            playhead = std::clamp(*seekTo, 0.0, outputDuration);
        objectRefreshes += refreshObjects ? 1 : 0;
        if (!videoMode)
            return std::nullopt;
        std::string to = path.value_or("");
        // A path that was given is used as it stands, even over an existing file. With none,
        // numbers are tried from 1 until a name is free: if "snapshot 1.png" and "snapshot 2.png"
        // exist, the result is "snapshot 3.png".
        for (int n = 1; to.empty() || (!path && std::filesystem::exists(to)); ++n)
            to = QDir(snapshotFolder).filePath("snapshot " + QString::number(n) + ".png")
                     .toStdString();
        // This format has an alpha channel, which the transparent fill needs to survive into the
        // PNG.
        QImage picture(view.document().layout().canvas.toSize(), QImage::Format_ARGB32);
        picture.fill(snapshotTransparent ? Qt::transparent : Qt::white);
        // A failed write, for instance into a folder that does not exist, gives no snapshot rather
        // than a path with nothing behind it.
        if (!picture.save(QString::fromStdString(to), "PNG"))
            return std::nullopt;
        return Snapshot{to, snapshotTransparent};
    }

    // Not owned: `FakeCommandHost::open` points it at the host's record. While null, `slot()` uses
    // `ownExports`.
    FakeExports *exports = nullptr;
    FakeExports ownExports;
    // Set apart from `timelineDuration`: neither is worked out from the other, so a test that
    // changes one may need to change both.
    double outputDuration = 10;
    bool cancelRequested = false;
    std::string exportPath;
    struct GIFExport {
        std::optional<std::string> path;
        std::optional<std::pair<double, double>> range;
        double fps, maxWidth;
    };
    std::vector<std::optional<std::string>> movieExports;
    std::vector<GIFExport> gifExports;
    double masterVolume = 1;
    std::vector<AudioClipFields> audio;
    std::map<std::string, double> fileSeconds;
    // Filled by the test at 60 values per second of the file, the rate `debugMixerLevel` reads
    // them at.
    std::map<std::string, std::vector<float>> peaksByFile;
    // Keyed by annotation index. An entry is what makes that annotation count as a clip with
    // sound; the document is not consulted.
    std::map<std::int64_t, ClipSound> clipSound;
    std::vector<std::vector<double>> envelope, envelopeSent;
    bool baseMuted = false;
    double baseVolume = 1;
    int mediaUndoSteps = 0;
    std::vector<std::pair<std::int64_t, std::string>> replacedSources;
    int imageExports = 0;
    std::vector<double> aspects;
    // The defaults are the neutral look, which `debugSetVideoColor` then changes field by field.
    struct {
        double brightness = 0, contrast = 1, saturation = 1, temperature = 0;
        std::optional<std::vector<std::pair<double, double>>> curve;
    } color;
    QString snapshotFolder = ownSnapshotFolder();
    bool snapshotTransparent = false;
    int objectRefreshes = 0;

    // Video mode.
    bool videoMode = false, baseHidden = false, readyAnswer = true, splitAllowed = true,
         convertAllowed = true, reversed = false;
    double timelineDuration = 10, playhead = 0, trimOut = 10, tailExtension = 0;
    std::int64_t legacyClips = 0, boundaries = 0;
    VideoToolbarState toolbar;
    Color blankColor;
    std::vector<std::string> videoCalls;
    std::vector<double> readyWaits;
    std::vector<std::array<double, 4>> headSamples;
};

// Editors in opening order; a terminal session maps to the editor it was opened in, or to none
// once that editor is gone.
class FakeCommandHost : public CommandHost {
public:
    FakeEditor &open(std::string key, int count) {
        editors.push_back(std::make_unique<FakeEditor>(std::move(key), count));
        // Lets the exports of this editor show up in the host's status calls.
        editors.back()->exports = &exports;
        // The reference stays valid as more editors open: the vector may move its pointers, but
        // the editors themselves stay where they are.
        return *editors.back();
    }

    // An editor on a capture of the test's own pixels.
    FakeEditor &openCapture(std::string key, CapturedImage capture) {
        editors.push_back(std::make_unique<FakeEditor>(std::move(key), 0, std::move(capture)));
        return *editors.back();
    }

    // An editor holding `list` on a plain capture of `size`: the document a benchmark runs its
    // commands against.
    FakeEditor &openDocument(QSizeF size, std::vector<Annotation> list,
                             QColor background = Qt::white) {
        FakeEditor &editor =
            openCapture("document", CapturedImage::solidColor(background, size));
        editor.view.document().setAnnotations(std::move(list));
        return editor;
    }

    // The document commands' new windows: a fake editor on an image of that many points.
    CommandEditor *openInNewEditor(const std::string &path, const CapturedImage &) override {
        // The capture is not used: the editor gets the default white canvas of 200 x 100 and the
        // path as its key.
        return &open(path, 0);
    }
    CommandEditor *presentImage(const std::string &path, const CapturedImage &) override {
        return &open(path, 0);
    }
    CommandEditor *openTestImage(int width, int height) override {
        editors.push_back(std::make_unique<FakeEditor>("test", 0, QSizeF(width, height)));
        return editors.back().get();
    }
    CommandEditor *openBlankCanvas(int width, int height) override {
        editors.push_back(std::make_unique<FakeEditor>("blank", 0, QSizeF(width, height)));
        return editors.back().get();
    }

    // The settings window: a tab index kept between calls, shown as "tab<n>"; the language
    // "automatic" for the empty code.
    std::optional<std::string> debugOpenSettings(std::optional<int> tab) override {
        ++settingsShown;
        // The tab is remembered, so opening with tab 2 and then with none answers "tab2" both
        // times. Any number is accepted.
        if (tab)
            settingsTab = *tab;
        return "tab" + std::to_string(settingsTab);
    }
    std::optional<std::string> debugSetLanguage(const std::string &code) override {
        languages.push_back(code);
        return code.empty() ? "automatic" : code;
    }

    // The global shortcuts: a stored map, every combination registered.
    bool debugSetShortcut(ShortcutAction action, std::optional<KeyCombo> combo) override {
        // Stored under the action's raw name; passing no combination removes the entry, and
        // removing one that is not there does nothing.
        const std::string raw(ShortcutActions::rawValue(action));
        if (combo)
            shortcuts.assigned[raw] = *combo;
        else
            shortcuts.assigned.erase(raw);
        // Kept equal to the number of stored shortcuts.
        shortcuts.registered = int(shortcuts.assigned.size());
        return true;
    }
    std::optional<ShortcutState> debugShortcutState() override { return shortcuts; }
    // The overlay shows any path that names an existing file.
    bool debugShowPanel(const std::string &path) override {
        if (!std::filesystem::is_regular_file(path))
            return false;
        panels.push_back(path);
        return true;
    }

    // The radial menu: a visibility flag; a snapshot starts while it shows.
    std::optional<bool> debugShakeMenu(const std::string &mode,
                                       const std::optional<std::string> &shot,
                                       bool &shotStarted) override {
        // Any mode other than "show" and "hide" toggles the menu.
        menuVisible = mode == "show" ? true : mode == "hide" ? false : !menuVisible;
        // Judged after the mode has been applied and written on every call: a shot asked for
        // together with "hide" does not start.
        shotStarted = shot && menuVisible;
        return menuVisible;
    }

    // Video windows: a fake editor that has entered video mode on the file (or a blank track).
    CommandEditor *presentVideoNewWindow(const std::string &path) override {
        // Tested before an editor is made, so a refusal leaves the editor count unchanged.
        if (refuseWindows)
            return nullptr;
        // The empty key lasts only until the next line, where entering video mode sets it to the
        // path.
        FakeEditor &editor = open("", 0);
        editor.debugEnterVideoMode(path, false);
        return &editor;
    }
    CommandEditor *presentBlankVideo(QSizeF size, double seconds, const Color &color,
                                     bool newWindow) override {
        if (refuseWindows)
            return nullptr;
        // `newWindow` decides only the key a test can look for; an editor is added in both cases.
        FakeEditor &editor = open(newWindow ? "new blank" : "blank", 0);
        editor.debugBeginBlankVideo(size, seconds, color);
        return &editor;
    }
    bool stillOpen(CommandEditor *editor) override {
        // Compares addresses and never follows the pointer, so it may be asked about an editor
        // that has already been destroyed.
        for (const auto &e : editors)
            if (e.get() == editor)
                return true;
        return false;
    }

    CommandEditor *debugCurrent() override {
        // A target set by `setCommandTarget` wins until it is set back to null; after that, the
        // editor opened last is used, or none when there are no editors.
        if (target)
            return target;
        return editors.empty() ? nullptr : editors.back().get();
    }
    CommandEditor *editorForTerminalSession(const std::string &sessionId) override {
        const auto it = sessions.find(sessionId);
        // An unknown session gives null; `find` is used so that asking does not add an entry to
        // the map.
        return it == sessions.end() ? nullptr : it->second;
    }
    void setCommandTarget(CommandEditor *editor) override { target = editor; }
    int editorCount() override { return static_cast<int>(editors.size()); }
    int heldEditorCount() override { return held; }

    // The export statuses every editor of this host shares.
    std::optional<nlohmann::json> debugVideoBake() override { return exports.outcome; }
    double debugVideoBakeProgress() override { return exports.progress; }
    std::optional<nlohmann::json> debugImageVideoExport() override {
        return exports.imageOutcome;
    }
    void clearImageVideoExport() override { exports.imageOutcome.reset(); }
    // Declared before `editors`, so it is destroyed after the editors that point to it. The atomic
    // inside also keeps a host from being copied or moved, which would leave those pointers aimed
    // at the old one.
    FakeExports exports;

    std::vector<std::unique_ptr<FakeEditor>> editors;
    // Filled by the test and not owning: an editor that is removed from `editors` must not stay
    // listed here.
    std::map<std::string, FakeEditor *> sessions;
    // Not owned; it has to be cleared or replaced before the editor it names is destroyed.
    CommandEditor *target = nullptr;
    int held = 0;
    int settingsShown = 0;
    int settingsTab = 0;
    std::vector<std::string> languages;
    ShortcutState shortcuts;
    std::vector<std::string> panels;
    bool menuVisible = false;
    // Makes both video window calls return null, so a test can reach the commands' failure
    // replies.
    bool refuseWindows = false;
};

} // namespace pictavo::test
