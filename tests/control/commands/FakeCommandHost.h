/*
 * Implements the command interfaces with in-memory fakes, so that tests can run commands without
 * the real windows and see what reached them. The host owns its editors in opening order and gives
 * commands the chosen target or, failing that, the newest editor. Each editor holds a real canvas,
 * so annotation changes can be read back from its document, while window and video calls mostly
 * end up as text, counters or lists. Public fields work in both directions: a test sets the flags
 * that choose an answer before sending a command, and reads the records afterwards. Some calls
 * also change later answers, as entering video mode does for the timeline queries.
 */
#pragma once

#include "canvas/CanvasView.h"
#include "canvas/automation/ObjectIds.h"
#include "control/commands/CommandHost.h"

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace pictavo::test {

// An editor around a real offscreen canvas of `count` rectangles, recording what the session
// commands ask of it.
class FakeEditor : public CommandEditor {
public:
    // Delegates with a plain white capture, 200 x 100 points unless the test needs another size.
    FakeEditor(std::string contentKey, int count, QSizeF imageSize = QSizeF(200, 100))
        : FakeEditor(std::move(contentKey), count,
                     CapturedImage::solidColor(Qt::white, imageSize)) {}
    // The object ids are built on the document inside the view, so the view has to be constructed
    // first.
    FakeEditor(std::string contentKey, int count, CapturedImage capture)
        : view(std::move(capture)), ids(view.document()), key(std::move(contentKey)) {
        std::vector<Annotation> list;
        // Each rectangle is 5 wide and starts 10 after the one before, so they never overlap:
        // index 0 spans x 0 to 5, index 2 spans 20 to 25. On the default 200 point image, 20 of
        // them fit side by side.
        for (int i = 0; i < count; ++i)
            list.emplace_back(Tool::rect, QPointF(i * 10, 0), QPointF(i * 10 + 5, 5),
                              Color::rgba(0, 0, 1));
        view.document().setAnnotations(std::move(list));
    }

    CanvasView &canvas() override { return view; }
    ObjectIds &objectIds() override { return ids; }
    std::string terminalContentKey() const override { return key; }
    void debugToggleTerminal() override { terminalShown = !terminalShown; }
    nlohmann::json debugCurrentFileInfo() override {
        nlohmann::json info{{"ok", true}, {"open", true}, {"path", key}};
        // The field is left out rather than sent empty, so a test can tell "not reported" from a
        // reported kind.
        if (!kind.empty())
            info["kind"] = kind;
        return info;
    }
    nlohmann::json debugTerminalInfo() override { return {{"ok", true}, {"shown", terminalShown}}; }
    void debugDone() override { ++doneCount; }
    void debugSelectTool(std::int64_t raw) override {
        // A raw value that matches no tool leaves the current tool selected.
        if (const auto tool = ToolInfo::fromRaw(raw))
            view.pointer().setTool(*tool);
    }
    // Reads no file and adds nothing to the canvas; the reply echoes the arguments so a test can
    // check how the command parsed them.
    nlohmann::json debugImportAnnotations(const std::string &path, bool replace) override {
        return {{"ok", true}, {"path", path}, {"replace", replace}};
    }
    void debugOpenGradientPicker(bool fill) override { gradientPickers.push_back(fill); }
    void debugSetInspectorTab(std::int64_t index) override { inspectorTabs.push_back(index); }
    void debugOpenColorWell(std::int64_t index) override { colorWells.push_back(index); }

    // The document commands: a terminal bound to the editor keeps it open.
    bool hasTerminalSession() override { return terminalBound; }
    // Only counts the request. The editor stays in the host's list, so its state can still be
    // checked afterwards.
    void debugClose() override { ++closeCount; }
    // Takes over the path but ignores the image: the canvas keeps its old picture and annotations.
    // Check the key, not the pixels, after an in-place open.
    bool debugOpenHere(const std::string &path, const CapturedImage &) override {
        key = path;
        return true;
    }

    // The window's view and history: the calls in order; a history of `historyRows` rows,
    // where a switch replaces the rectangles with as many as the row's index.
    void debugToggleSidebar() override { windowCalls.push_back("sidebar"); }
    void debugToggleInspector() override { windowCalls.push_back("inspector"); }
    void debugZoom(double factor) override { zooms.push_back(factor); }
    // With the default 3 rows, index 2 leaves two rectangles and index 0 leaves none, so the
    // annotation count tells which row is shown. Indices -1 and 3 return false and keep the canvas
    // as it was. The call is recorded before the range check, so refused switches appear in the
    // list too.
    bool debugSwitchHistory(std::int64_t index) override {
        windowCalls.push_back("switch " + std::to_string(index));
        if (index < 0 || index >= historyRows)
            return false;
        view.document().setAnnotations(std::vector<Annotation>(
            std::size_t(index), Annotation(Tool::rect, QPointF(0, 0), QPointF(5, 5),
                                           Color::rgba(0, 0, 1))));
        return true;
    }
    // Applies the same range check as debugSwitchHistory but never touches the canvas. The "ui"
    // prefix tells a test which of the two routes a command took.
    bool debugUISwitchHistory(std::int64_t index) override {
        windowCalls.push_back("ui " + std::to_string(index));
        return index >= 0 && index < historyRows;
    }
    void debugRequestSwitch(const std::string &path) override {
        windowCalls.push_back("request " + path);
    }

    // The inspector and window drivers: views a test builds, or none.
    std::optional<InspectorViews> debugInspectorViews() override { return views; }
    // Derived from the inspector views, so a test that sets no views also has no window.
    QWidget *debugWindow() override { return views ? views->window.data() : nullptr; }
    QWidget *debugKeyReceiver() override { return keyReceiver; }
    void debugSetSidebarMode(bool cloud) override { sidebarModes.push_back(cloud); }

    // HTML objects: the smart objects opened; a movie placed as a video object at its corner,
    // 160 x 90, unless refused; the playback resets asked for.
    void debugEditSmartObject(std::int64_t index) override { smartEdits.push_back(index); }
    // Placed at (10, 20), the object spans to (170, 110). The returned index is the last one,
    // since the annotation is appended: the first object on an empty canvas gets 0. A refusal
    // returns -1 with a message and leaves the document unchanged.
    VideoObjectPlacement addVideoObjectAt(const std::filesystem::path &path, QPointF at) override {
        if (refuseVideoObjects)
            return {-1, "the fake refuses video objects"};
        Annotation a(Tool::object, at, at + QPointF(160, 90), Color::rgba(0, 0, 0));
        a.videoObjectPath = QString::fromStdString(path.string());
        a.videoSrcIn = 0;
        view.document().appendAnnotation(std::move(a));
        // Must be computed after the append, or the index would be one too low.
        return {std::int64_t(view.document().annotations().size()) - 1, {}};
    }
    void debugResetLiveObj(std::int64_t index) override { liveResets.push_back(index); }

    // Video mode: a track of `timelineDuration` seconds while `videoMode`; every call recorded
    // as text in `videoCalls`, in order, with its arguments.
    void debugEnterVideoMode(const std::string &path, bool force) override {
        videoCalls.push_back("enter " + path + (force ? " force" : ""));
        // The video becomes the editor's document, so terminalContentKey() and the file info
        // report its path from here on.
        key = path;
        // Switches the video queries below from the base class answers to the fake track. No
        // method of this class switches it back.
        videoMode = true;
    }
    void debugProtectDocument() override { videoCalls.push_back("protect"); }
    // The size is cut to whole numbers in the record and the seconds carry six decimals: 640 x 360
    // for 5 seconds gives "blank 640x360 5.000000". The length is only recorded; timelineDuration
    // keeps its own value, so set that field when a test needs the two to agree.
    bool debugBeginBlankVideo(QSizeF size, double seconds, const Color &color) override {
        videoCalls.push_back("blank " + std::to_string(int(size.width())) + "x" +
                             std::to_string(int(size.height())) + " " + std::to_string(seconds));
        blankColor = color;
        videoMode = true;
        return true;
    }
    // Calls done before returning, with no event loop turn in between. Whatever the callback uses
    // must be ready before this call. The timeout is recorded and never waited for.
    void debugAwaitVideoReady(double timeoutSeconds, std::function<void(bool)> done) override {
        readyWaits.push_back(timeoutSeconds);
        done(readyAnswer);
    }
    nlohmann::json debugSaveVideoProject(const std::optional<std::string> &path) override {
        videoCalls.push_back("save " + path.value_or("<none>"));
        return {{"ok", true}, {"path", path.value_or("auto")}};
    }
    nlohmann::json debugVideoInfo() override {
        // Outside video mode the interface's own default answers, so tests see the same reply as
        // from an editor that does not override this method.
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
    // -1 stands for no timeline; a track of length 0 would still report 0.
    double debugTimelineDuration() override { return videoMode ? timelineDuration : -1; }
    VideoToolbarState debugVideoToolbar() override { return toolbar; }
    // Stores the time as given, without holding it to the track's length, and
    // debugTimelineViewport() then reports it. debugMinimapSeek() moves the same playhead under
    // another label, so the record shows which command ran.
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
    // Spells out what the command left open. A cut at 1.5 with indices 0 and 2 is recorded as "cut
    // t=1.500000 [0,2,]", trailing comma included, and one without arguments as "cut t=playhead
    // selection". An empty list gives "[]", which stays distinct from no list at all.
    nlohmann::json debugVideoCut(std::optional<double> t,
                                 std::optional<std::vector<std::int64_t>> indices) override {
        std::string call = "cut";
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
    // Refuses ranges that are too short or reversed: 2 to 2.5 returns true, 2 to 2.005 and 3 to 2
    // return false. The record is made in either case.
    bool debugRemoveClipRange(double a, double b) override {
        videoCalls.push_back("removeClipRange " + std::to_string(a) + " " + std::to_string(b));
        return b - a > 0.01;
    }
    void debugRemoveRange(double a, double b) override {
        videoCalls.push_back("removeRange " + std::to_string(a) + " " + std::to_string(b));
    }
    // The result is a fixed 2 whatever the range, so a test can check that the command passes the
    // number on.
    std::int64_t debugRemoveRangeRippling(double a, double b) override {
        videoCalls.push_back("ripple " + std::to_string(a) + " " + std::to_string(b));
        return 2;
    }
    bool splitBaseVideoAtPlayhead() override {
        videoCalls.push_back("split");
        return splitAllowed;
    }
    // A bound that was not given is written as "-", so a trim with only a start of 1 reads "trim
    // 1.000000 -". debugVideoClipTrim() uses the same form with the clip's index in front.
    nlohmann::json debugVideoTrim(std::optional<double> tIn, std::optional<double> tOut) override {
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
    // 3 is a fixed answer, not an index into this canvas. Clear convertAllowed to get the refusal,
    // which is an empty optional.
    std::optional<std::int64_t> convertBaseVideoToClip(bool recordingUndo, bool quiet) override {
        videoCalls.push_back(std::string("convert") + (recordingUndo ? " undo" : "") +
                             (quiet ? " quiet" : ""));
        return convertAllowed ? std::optional<std::int64_t>(3) : std::nullopt;
    }
    bool debugVideoReverse(std::optional<bool> on) override {
        // Without a value the state flips; with one it is set outright, so sending true twice
        // leaves it true. The result is the state after the call.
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
        // With 2 boundaries, clips 0 and 1 are accepted and clip 2 is refused. The default is 0,
        // which refuses clip 0 as well, so a test of the success path sets boundaries first.
        if (clip >= boundaries)
            return {{"ok", false}, {"error", "clip out of range"}, {"boundaries", boundaries}};
        return {{"ok", true}, {"clip", clip}};
    }
    std::vector<std::array<double, 4>> debugDrainHeadLog() override {
        // Hands over the samples and leaves the list empty in one step, so a second drain returns
        // nothing until the test adds more.
        return std::exchange(headSamples, {});
    }
    void debugShowEasePopover(std::int64_t ann, std::int64_t key) override {
        videoCalls.push_back("ease " + std::to_string(ann) + " " + std::to_string(key));
    }
    void debugVideoAddKeyframe() override { videoCalls.push_back("keyframe"); }
    // The parameter hides the editor's own key inside this method. The call is recorded, then the
    // base class supplies the reply.
    nlohmann::json debugSelectKeyframe(std::int64_t ann, std::int64_t key) override {
        videoCalls.push_back("selectKey " + std::to_string(ann) + " " + std::to_string(key));
        return CommandEditor::debugSelectKeyframe(ann, key);
    }

    // Keep the view declared before ids: members are initialised in declaration order, and ids is
    // built from the view's document.
    CanvasView view;
    ObjectIds ids;
    std::optional<InspectorViews> views;
    // Not owned: the test that sets it keeps the widget alive for as long as commands may use it.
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
    std::int64_t historyRows = 3;
    std::vector<bool> sidebarModes;                     // true: the cloud library was asked for
    std::vector<std::int64_t> smartEdits, liveResets;
    bool refuseVideoObjects = false;
    // Video mode.
    bool videoMode = false, baseHidden = false, readyAnswer = true, splitAllowed = true,
         convertAllowed = true, reversed = false;
    // Independent values: changing the duration does not move trimOut, although both start at 10.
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
    // The returned reference stays valid while more editors are opened, because the vector holds
    // pointers to separately allocated editors. It ends when that editor is erased from the list.
    FakeEditor &open(std::string key, int count) {
        editors.push_back(std::make_unique<FakeEditor>(std::move(key), count));
        return *editors.back();
    }

    // An editor on a capture of the test's own pixels.
    FakeEditor &openCapture(std::string key, CapturedImage capture) {
        editors.push_back(std::make_unique<FakeEditor>(std::move(key), 0, std::move(capture)));
        return *editors.back();
    }

    // The document commands' new windows: a fake editor on an image of that many points.
    CommandEditor *openInNewEditor(const std::string &path, const CapturedImage &) override {
        // The capture is ignored: the new editor has the default white 200 x 100 image and no
        // rectangles. Only its key shows which file was opened.
        return &open(path, 0);
    }
    CommandEditor *presentImage(const std::string &path, const CapturedImage &) override {
        return &open(path, 0);
    }
    CommandEditor *openTestImage(int width, int height) override {
        // Here the requested size does reach the canvas, so a test can read it back from the
        // document's image.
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
        // A call without a tab keeps the last one: after tab 2, a plain call answers "tab2" again.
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
        const std::string raw(ShortcutActions::rawValue(action));
        if (combo)
            shortcuts.assigned[raw] = *combo;
        else
            shortcuts.assigned.erase(raw);
        // Recounted from the map each time, so replacing a combination or clearing one that was
        // never set cannot make the count drift. With two assigned, clearing one gives 1.
        shortcuts.registered = int(shortcuts.assigned.size());
        return true;
    }
    std::optional<ShortcutState> debugShortcutState() override { return shortcuts; }
    // The overlay shows any path that names an existing file.
    bool debugShowPanel(const std::string &path) override {
        // A folder or a missing path returns false and is not added to the panels.
        if (!std::filesystem::is_regular_file(path))
            return false;
        panels.push_back(path);
        return true;
    }

    // The radial menu: a visibility flag; a snapshot starts while it shows.
    std::optional<bool> debugShakeMenu(const std::string &mode,
                                       const std::optional<std::string> &shot,
                                       bool &shotStarted) override {
        // Any mode other than "show" or "hide" toggles the menu. The snapshot is decided after
        // that change, so a toggle that hides the menu starts none, even when a shot path was
        // given.
        menuVisible = mode == "show" ? true : mode == "hide" ? false : !menuVisible;
        shotStarted = shot && menuVisible;
        return menuVisible;
    }

    // Video windows: a fake editor that has entered video mode on the file (or a blank track).
    CommandEditor *presentVideoNewWindow(const std::string &path) override {
        // Checked before anything is opened, so a refused window leaves no editor behind.
        if (refuseWindows)
            return nullptr;
        FakeEditor &editor = open("", 0);
        // The editor opens with an empty key, and entering video mode then gives it the file's
        // path as well as the "enter" record.
        editor.debugEnterVideoMode(path, false);
        return &editor;
    }
    CommandEditor *presentBlankVideo(QSizeF size, double seconds, const Color &color,
                                     bool newWindow) override {
        if (refuseWindows)
            return nullptr;
        // The key is the only trace of newWindow: both cases add an editor to the list.
        FakeEditor &editor = open(newWindow ? "new blank" : "blank", 0);
        editor.debugBeginBlankVideo(size, seconds, color);
        return &editor;
    }
    bool stillOpen(CommandEditor *editor) override {
        // Compares addresses and never follows the pointer passed in, so it can be asked about an
        // editor that has already been destroyed.
        for (const auto &e : editors)
            if (e.get() == editor)
                return true;
        return false;
    }

    CommandEditor *debugCurrent() override {
        // A target set by setCommandTarget() wins over the newest editor until it is set back to
        // null. With no target and no editors the result is null.
        if (target)
            return target;
        return editors.empty() ? nullptr : editors.back().get();
    }
    CommandEditor *editorForTerminalSession(const std::string &sessionId) override {
        const auto it = sessions.find(sessionId);
        // An unknown session and one mapped to null both give null; a test uses the second to play
        // a session whose editor is gone.
        return it == sessions.end() ? nullptr : it->second;
    }
    void setCommandTarget(CommandEditor *editor) override { target = editor; }
    int editorCount() override { return static_cast<int>(editors.size()); }
    // Set by the test, independently of the editors in the list.
    int heldEditorCount() override { return held; }

    // Sole owner of the editors. The sessions and the target only point at them and are not
    // updated when one is erased, so a test that removes an editor must also clear those pointers.
    std::vector<std::unique_ptr<FakeEditor>> editors;
    std::map<std::string, FakeEditor *> sessions;
    CommandEditor *target = nullptr;
    int held = 0;
    int settingsShown = 0;
    int settingsTab = 0;
    std::vector<std::string> languages;
    ShortcutState shortcuts;
    std::vector<std::string> panels;
    bool menuVisible = false;
    bool refuseWindows = false;
};

} // namespace pictavo::test
