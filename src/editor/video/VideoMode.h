#pragma once

#include "document/ColorAdjustment.h"
#include "document/payload/AudioClipDict.h"
#include "document/payload/CapturedImage.h"
#include "editor/video/AudioPreview.h"
#include "editor/video/ClipAudioExtractor.h"
#include "editor/video/GPUPlaybackControl.h"
#include "editor/video/KeyframeBarModel.h"
#include "editor/video/LiveObjectFrames.h"
#include "editor/video/NestedVideoEdit.h"
#include "editor/video/PendingPNG.h"
#include "editor/video/PlaybackRefresh.h"
#include "editor/video/TimelineEditHooks.h"
#include "editor/video/TimelineSync.h"
#include "editor/video/VideoEditRevision.h"
#include "editor/video/VideoEditState.h"
#include "editor/video/VideoLoadWaiters.h"
#include "kit/feedback/CanvasLoadingCover.h"
#include "video/model/VideoProject.h"
#include "video/model/VideoTransitionType.h"
#include "video/timeline/TimelineRowModels.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QMenu;
class QScrollArea;

namespace pictavo {

namespace TimelineShortcuts {
enum class Command;
}

class AnnotationInspector;
struct Annotation;
class AudioPreviewEngine;
class CanvasDocument;
class CanvasView;
class EditorTrackSummary;
class KeyframeBar;
class KeyframeEasePopover;
class LabeledSlider;
class MixerChannelView;
class TrackSettingsPopoverVC;
class TimelineThumbnails;
class VideoBar;
class VideoMinimapView;
class VideoTimelineView;
class VideoExports;
class VideoTrack;

// The editor's video mode: the editor shows a video while it holds a track. Entering swaps in a
// placeholder canvas at once and the real video canvas when the track is ready (a movie loads in
// the background); leaving brings the kept image canvas back. The edit is saved as a project
// beside its movie (or as a blank video's own project file), never by re-rendering footage. The
// editor facade owns one and forwards to it.
class VideoMode : public QObject {
public:
    // What the mode asks of its editor and of the world. The editor's are all set by the editor;
    // tests replace the last three.
    struct Hooks {
        std::function<CanvasView *()> canvas;
        // The scroll view the canvas lives in.
        std::function<QScrollArea *()> scrollView;
        std::function<QWidget *()> window;
        // Makes `canvas` the editor's, wired; the one shown before is deleted unless it was taken
        // out of the scroll view first.
        std::function<void(CanvasView *)> installCanvas;
        std::function<void()> applyFit;
        // The window's look for a video or an image: title, image bar, crop pill and tool,
        // history rows and inspector mode.
        std::function<void(bool video)> setVideoChrome;
        std::function<void()> syncTerminalPane;
        // A load or a save made the document clean: the framing edit flag, the edited mark and
        // the history rows follow.
        std::function<void()> documentClean;
        std::function<QString()> terminalContentKey;
        std::function<void(const QString &oldKey)> rebindTerminalKey;
        // The framing inspector shows the canvas's framing.
        std::function<void()> syncFramingControls;
        std::function<void(double seconds)> relieveMallocPressure;
        // A toast (a Japanese source text); Toast::show when empty.
        std::function<void(const QString &text, double seconds)> showToast;
        // Copies a movie into the save folder; Qt's copy when empty.
        std::function<bool(const std::filesystem::path &, const std::filesystem::path &,
                           QString *error)>
            copyMovie;
        // Whether a video object's source file is missing; the canvas's look-up when empty.
        std::function<bool(const QString &path)> fileMissing;
        // The video bar's place: the editor's centre container and its image-mode bottom bar
        // (no bar is built while either is missing).
        std::function<QWidget *()> centerContainer;
        std::function<QWidget *()> imageBottomBar;
        // The inspector's rows not built yet wait (true) while a movie loads, so that the
        // window's first frame of the movie does not wait on them; false builds them now.
        std::function<void(bool held)> holdInspectorBuild;
    };

    explicit VideoMode(Hooks hooks);
    ~VideoMode() override;
    Hooks &hooks() { return hooks_; }

    // --- State
    bool isVideoMode() const { return track_ != nullptr; }
    VideoTrack *track() const { return track_.get(); }
    VideoEditState &state() { return state_; }
    CanvasView *savedImageCanvas() const { return savedImageCanvas_; }
    CanvasLoadingCover *loadingOverlay() const;
    VideoLoadWaiters &waiters() { return waiters_; }
    const std::optional<std::filesystem::path> &blankAutoSaveURL() const { return blankSaveURL_; }
    const std::optional<std::filesystem::path> &saveRedirectURL() const { return redirectURL_; }
    // The file the video edit belongs to: a blank video's project file once saved, else the
    // movie (its copy in the save folder once the first save made one).
    std::optional<std::filesystem::path> documentURL() const;
    // Unsaved video edits: the canvas's edit revision and the changes made beside it differ
    // from their values at the last load or save.
    bool hasUnsavedEdits() const;
    // A change made beside the canvas (audio lanes, trims, base settings) counts as an edit.
    void noteEdit() { revision_.bump(); }

    // --- Entering and leaving
    // A movie, an animated GIF or a blank video's project file. Without `force`, the movie
    // already open is left as it is.
    void enterVideoMode(const std::filesystem::path &url, bool force);
    // A new blank video of `size` pixels, `seconds` long, on `color`.
    void presentBlankVideo(QSizeF size, double seconds, const Color &color);
    // Switches the editor into video mode on `track` (see the ready step for the rest).
    void beginVideoMode(std::unique_ptr<VideoTrack> track);
    void exitVideoMode();
    // Stops the video machinery; with `restoreImage` the kept image canvas comes back.
    void teardownVideoMode(bool restoreImage);
    // `done` gets true once the current load is ready, false on a newer load or a time-out.
    void awaitVideoReady(double timeoutSeconds, std::function<void(bool)> done);
    // The window has closed: a load still running never becomes ready here, and its waiters
    // hear false now rather than true from a ready step that lands before the editor goes.
    void editorClosing();
    // A one-shot action the next ready step runs before it releases the waiters.
    void setReadyHook(std::function<void()> hook) { readyHook_ = std::move(hook); }
    // A project to restore on the next ready step instead of the project file.
    void setPendingRestore(VideoProject project) { pendingRestore_ = std::move(project); }

    // --- The loading overlay over the canvas area (the default label "読み込み中…"), and the
    // document marked clean; the nested HTML editor shows and clears them too.
    void showLoadingOverlay(const std::optional<QString> &text = std::nullopt);
    void removeLoadingOverlay();
    void markClean();

    // --- The steps (public for the control commands and tests)
    void swapToVideoCanvas(const CapturedImage &base, std::optional<QImage> initialFrame);
    bool restoreVideoProjectIfAny();
    std::optional<std::size_t> convertBaseVideoToClip(bool recordingUndo, bool quiet);

    // --- Saving
    // The ordinary save: the movie's sidecar and poster, or a blank video's project file.
    nlohmann::json saveProjectReporting();
    nlohmann::json saveBlankVideoProject(std::optional<std::filesystem::path> requestedDest);
    // The control command "videoSaveProject".
    nlohmann::json debugSaveVideoProject(std::optional<QString> requestedPath);

    // --- Undo: the record each canvas snapshot carries, and bringing it back
    std::optional<QByteArray> captureExternalState() const;
    void applyExternalState(const QByteArray &bytes);

    // --- Refreshes
    // One timeline refresh after the changes of this turn of the event loop.
    void syncVideoTimeline();
    // Mixer strips, audio previews and the waveforms (computed off the main thread, cached per
    // file).
    void rebuildMixer();
    const std::map<std::string, std::vector<float>> &peaksCache() const { return peaksCache_; }

    // The timeline refresh. Its rows come with the timeline's own work; what it does to the
    // model is here: a single-source video runs on to the latest annotation end (the clips of
    // a hidden base are the whole output).
    void syncVideoTimelineNow();

    // The reverse button (none on the bar) follows the track's direction.
    void syncReverseButton();

    // --- The video bar and the timeline synchronisation (VideoModeBar.cpp)
    // Builds the bar (again: the old one goes) and asks for the first synchronisation.
    void buildVideoBar();
    void removeVideoBar();
    // The filmstrips and the minimap's pictures (TimelineThumbnails).
    void generateVideoThumbnails();
    void syncClipThumbnails();
    TimelineThumbnails &thumbnails();
    VideoBar *videoBar() const { return bar_.get(); }
    VideoTimelineView *timelineView() const;
    VideoMinimapView *minimap() const;
    // Moves the playhead of the timeline and of the minimap.
    void setPlayheadTime(double t);
    void resizeVideoBar(double delta);
    void debugSetBarHeight(double h);
    double preferredVideoBarHeight() const { return preferredBarHeight_; }
    bool videoSnapEnabled() const { return snapEnabled_; }
    void setVideoSnapEnabled(bool on);
    // Synchronisations run so far (tests: one per burst of requests).
    int timelineSyncCount() const { return timelineSyncCount_; }
    bool timelineSyncPending() const { return timelineSyncScheduled_; }
    void debugSetTimelineZoom(double z);
    nlohmann::json debugTimelineViewport() const;
    nlohmann::json debugTimelineRows();
    // The bar's callbacks that carry their own logic (audio rows, mute and solo, header
    // selection, reordering, link availability).
    void setAudioFade(int index, double fadeIn, double fadeOut);
    void moveAudio(int index, double start);
    void setAudioVolume(int index, double volume);
    void toggleMute(int index);
    void toggleSolo(int index);
    void selectHeaderRow(bool isAudio, int index);
    void reorderTrack(int annIndex, int toRow);
    // The layer a row dropped at `toRow` of the timeline goes to: n + 1 - toRow, held to 0 … n.
    static std::int64_t layerForRow(int toRow, std::size_t annotations);
    std::pair<bool, bool> canLinkAudio(TimelineClickTarget target) const;
    void showTransitionToast(VideoTransitionType type);

    // Operations the bar's controls reach that come with later work; until then they do nothing.
    void videoToggleLoop();
    void showVideoSpeedMenu();
    void videoSnapshotAction();

    // --- Timeline editing (VideoModeEdit.cpp): trims, fades, rows and selection of the bars,
    // the cut command, splits, range removal and the ripple, drops, the rows' menu and the
    // transitions at cuts.
    TimelineEditHooks &timelineEditHooks() { return editHooks_; }
    // The cut button and Ctrl+B: splits the selected clips at the playhead; with nothing
    // selected splits the base there, or with Alt held marks a range start that the next cut
    // removes.
    void videoCut();
    std::optional<double> baseCutStart() const { return baseCutStart_; }

    // --- Keys and the range removal by hand (VideoModeShortcuts.cpp)
    // Runs video mode's command for a key press from the one table of its keys; false when
    // the key is none of them, or is one a focused canvas handles itself (delete, copy, undo).
    bool handleShortcutKey(int key, Qt::KeyboardModifiers modifiers, bool canvasFocused);
    // Runs one command of the table on the selection; false when it had nothing to act on.
    bool runShortcut(TimelineShortcuts::Command command);
    // "Remove Range": the first press marks the range's start at the playhead, the next
    // removes from there to the playhead and closes the gap, as one undo step.
    void videoRemoveRange();
    // The selection as a timeline row: the first selected annotation, else the chosen audio
    // clip; none with nothing selected.
    std::optional<TimelineClickTarget> selectionTarget() const;
    // Linked audio follows the base's in point (not while Alt is held).
    void propagateBaseTrim(double deltaIn);
    void trimSelectedTracks(bool edgeOut, double delta,
                            const std::map<int, std::pair<double, double>> &base);
    void setFadeOnSelection(bool isOut, double value);
    void setRowHeight(bool isAudio, int index, double h);
    void applyMarqueeSelection(const std::set<int> &annotations, const std::set<int> &audio,
                               bool additive);
    void groupMoveSelection(double delta);
    void setAnimInterval(int index, double tIn, double tOut);
    void setAnimFade(int index, double fadeIn, double fadeOut);
    void moveAnimKeyframe(int index, int key, double t);
    // The number of annotations split.
    int splitSelectedClipsAndAudio(double t);
    bool splitBaseVideoAtPlayhead();
    // Cuts a … b out of the base; transitions follow the ranges they sat on. No undo step.
    void removeBaseRange(double a, double b);
    std::vector<std::pair<double, double>> timelineGaps() const;
    // Closes lo … hi over annotations and audio clips; the number of annotations it reached.
    // No undo step, no refresh.
    int rippleTimeline(double lo, double hi);
    void handleTimelineFileDrop(const QString &path, std::optional<std::pair<int, bool>> target);
    // Inserts the movie at `at` (shifting what lies behind when asked); false when the canvas
    // did not turn it into exactly one clip.
    bool insertTimelineClip(const QString &path, double at, bool shift);
    void handleTimelineMenu(TimelineMenuCommand command, TimelineClickTarget target, double time);
    // Control hooks.
    nlohmann::json debugSetTransition(int clip, VideoTransitionType type, double duration);
    nlohmann::json debugSetTransition(int clip, const QString &type, double duration);
    void debugTimelineDragBar(int annIndex, double fromT, double toT);
    nlohmann::json debugVideoCut(std::optional<double> t,
                                 std::optional<std::vector<std::int64_t>> indices);
    void debugRemoveRange(double a, double b);
    int debugRemoveRangeRippling(double a, double b);
    bool debugRemoveClipRange(double a, double b);

private:
    void afterSplit(bool updateLiveFrames);
    void seekAndSettleAfterRemoval(double lo, double hi);
    Qt::KeyboardModifiers heldModifiers() const;
    TimelineEditHooks editHooks_;
    std::optional<double> baseCutStart_;
    // Sets or clears the pending range start and its mark on the timeline.
    void setPendingRangeStart(std::optional<double> t);

    // --- removal: an edit of bars in time repaints the canvas only when it changed what the
    // canvas shows at the playhead (VideoModeEdit.cpp); a synchronisation paints again only the
    // timeline rows that changed when nothing else the view draws did (VideoModeBar.cpp)
    void editBarsInTime(const std::function<void(CanvasDocument &)> &edit);
    std::optional<TimelineSyncTrackValues> syncedTrack_;

public:
    // --- Playback (VideoModePlayback.cpp): the frame refresh, play and pause, frame steps, the
    // video crop, the live video-object frames, the GPU clip playback and the clips' sound.
    // Plays or pauses the track (the play button, Space, the canvas's key).
    void videoTogglePlay();
    // Pauses and steps `step` frames of 1/30 s.
    void frameStep(int step);
    // Crops the video to `r` (points of the video canvas shown now); a second crop composes
    // with the first. Refused with a toast below 8 points a side.
    void applyVideoCrop(const QRectF &r);
    // The crop a rectangle of the shown canvas makes: `r` is first held to the current crop
    // `current` (the whole frame of `full` when none); none when narrower or lower than 8.
    static std::optional<QRectF> composedCrop(const std::optional<QRectF> &current, QSizeF full,
                                              const QRectF &r);
    // Starts the sound extraction of the video clip at annotation `index` (or of a movie).
    void ensureClipAudioSource(std::size_t index);
    void ensureClipAudioSource(const QString &moviePath);
    void updateGPUPlayback(bool force);
    void updateLiveVideoObjectFrames(double t);
    // Control hooks: pause and seek; the live frames at the track's time; the GPU diagnostic.
    void debugVideoSeek(double t);
    void debugRefreshVideoObjectFrames();
    nlohmann::json debugGPUInfo() const { return gpu_->debugInfo(); }
    // Where the playhead and the timecode go (the video bar's timeline, minimap and label).
    void setPlayheadSink(PlayheadSink sink) { playheadSink_ = std::move(sink); }
    PlaybackRefresh &playback() { return *refresh_; }
    LiveObjectFrames &liveFrames() { return *live_; }
    GPUPlaybackControl &gpu() { return *gpu_; }
    ClipAudioExtractor &clipAudio() { return *clipAudio_; }

    // --- Seeking and scrubbing (VideoModePlayback.cpp): the video objects' frames are fetched
    // off the main thread; this waits for the exact ones of the current time (a still snapshot).
    void settleLiveVideoObjectFrames();

private:
    void installTimelineCallbacks();
    void installHeaderCallbacks();
    void installPlayback();
    void onTrackFrame(double t, double sourceTime, std::optional<QImage> image);
    LiveObjectFrames::Base liveBase() const;
    PlayheadSink playheadSink_;
    std::unique_ptr<PlaybackRefresh> refresh_;
    std::unique_ptr<LiveObjectFrames> live_;
    std::unique_ptr<GPUPlaybackControl> gpu_;
    std::unique_ptr<ClipAudioExtractor> clipAudio_;

    void readyStep(VideoTrack *track, std::int64_t generation);
    // Holds the editor's rows not built yet while a movie loads; the release builds them.
    void holdInspectorBuild(bool held);
    // The filmstrip of the clip a movie opens as is read while its first frame is made.
    void readBaseClipStripAhead();
    void toast(const QString &text, double seconds) const;
    // A terminal bound to the document follows it when saving gave it a file.
    void rebindTerminal(const QString &oldKey) const;
    // Moves an undecodable project file aside before it is saved over; false when it could not
    // be moved (the save must not go on).
    bool keepUnreadableAside(const std::filesystem::path &projectFile);
    void writePoster(const std::filesystem::path &projectOf, double atTime, bool emptyFrame);
    void computePeaks(const std::filesystem::path &file, bool forBase);

    CanvasView *canvas() const { return hooks_.canvas ? hooks_.canvas() : nullptr; }
    Hooks hooks_;
    std::unique_ptr<VideoTrack> track_;
    VideoEditState state_;
    QPointer<CanvasView> savedImageCanvas_;
    QPointer<CanvasLoadingCover> loadingOverlay_;
    VideoLoadWaiters waiters_;
    VideoEditRevision revision_;
    std::function<void()> readyHook_;
    std::optional<VideoProject> pendingRestore_;
    // The PNG of the movie's first frame, encoded while the ready step builds the canvas: the
    // clip the movie opens as takes it as its still.
    PendingPNG firstFramePNG_;
    std::optional<std::filesystem::path> blankSaveURL_;
    std::optional<std::filesystem::path> redirectURL_;
    std::map<std::string, std::vector<float>> peaksCache_;
    bool timelineSyncScheduled_ = false;
    bool editorClosing_ = false;
    bool inspectorHeld_ = false;
    // The video bar and its wishes that outlive it.
    std::unique_ptr<VideoBar> bar_;
    std::unique_ptr<TimelineThumbnails> thumbs_;
    double preferredBarHeight_ = 300;
    bool snapEnabled_ = true;
    int timelineSyncCount_ = 0;
    bool unreadableToastShown_ = false;

    // --- vmode: nested and linked video editing, the inspector's and the canvas's video replies
    // (VideoMode.cpp)
public:
    NestedVideoEdit &nested() { return nested_; }
    // A nested video object's result: the project as the editor holds it (no blank base) and a
    // poster, the frame at the playhead (else the first) with the annotations, as PNG; the
    // poster is absent when any step fails.
    std::pair<VideoProject, std::optional<QByteArray>> nestedResult();
    // Renders the frame at the playhead again (a ratio or an easing edit changed what it shows).
    void showFrameAtPlayhead();
    // The inspector's audio facts: whether an audio index is selected, and the selected clip's
    // shown name when the index names a clip.
    std::pair<bool, std::optional<QString>> inspectorAudioSelection() const;
    // The canvas's selection changed: an empty selection without the card selected drops the
    // audio selection, unless the timeline itself is rewriting the canvas selection.
    void canvasSelectionChanged(bool selectionEmpty, bool cardSelected);
    // The card selection the timeline shows follows the canvas's.
    void canvasChromeChanged(bool cardSelected);
    // Selects audio clip `index` on the timeline; the canvas selection is emptied meanwhile.
    void selectAudioClip(int index);

private:
    NestedVideoEdit nested_;
    bool lastChromeCardSelected_ = false;
    bool suppressAudioAutoClear_ = false;

    // --- Keyframes, easing, the track summary and track settings (VideoModeKeys.cpp)
public:
    struct KeysHooks {
        std::function<AnnotationInspector *()> inspector;
        std::function<QWidget *()> globalSection;
        // Removes an audio clip with its own undo step (the audio work's deleteAudioClip).
        std::function<void(int)> deleteAudioClip;
        // The Japanese source text naming a tool's kind in the track summary.
        std::function<QString(const Annotation &)> kindName;
    };
    KeysHooks &keysHooks() { return keysHooks_; }
    // The inspector's keyframe bar and track summary, and its sliders' diamonds.
    void attachKeyViews(KeyframeBar *bar, EditorTrackSummary *summary);
    void wireKeyframeDiamonds();
    // Keys every selected annotation at the playhead (the bar's button, the inspector's add).
    void videoAddKeyframe();
    void updateVideoToolbarState();
    void updateKeyframeDiamonds();
    void updateKeyframeBar();
    void updateVideoTrackSummary();
    void updateEasingSection();
    void easingSegChanged(int segment);
    // Whether the playhead lies in the span of a selected annotation; stores the clip length the
    // canvas's open-ended spans run to.
    bool playheadInsideSelectedClip();
    double keyframeClipLength() const;
    void keyframePrev();
    void keyframeNext();
    void selectTimelineKey(double t);
    void toggleParamKeyframe(const QString &name);
    void showKeyframeEasePopover(int annIndex, int keyIndex, QRectF keyRect);
    void showTrackSettings(bool isAudio, int index, QWidget *anchorView = nullptr,
                           std::optional<QRectF> anchorRect = std::nullopt);
    // Brings the one selected row to the middle of the timeline unless the selection came from
    // a click on the timeline or its headers.
    void autoScrollTimelineToSelection();
    // The canvas's keys: Delete on a timeline key, Ctrl+I. False when not handled.
    bool deleteSelectedTimelineKey();
    bool openTrackSettingsForSelection();
    // The frame callback's step: the bar every frame, diamonds and buttons when the range test
    // changes.
    void keysFrameStep();
    KeyframeEasePopover *keyframePopover() const;
    TrackSettingsPopoverVC *trackSettingsPopover() const;
    // Control hooks.
    void debugVideoAddKeyframe() { videoAddKeyframe(); }
    bool debugKeyframeEnabled() const;
    void debugSyncKeyframeDuration();
    nlohmann::json debugSelectKeyframe(int annIndex, int keyIndex);
    void debugShowEasePopover(int annIndex, int keyIndex);
    void debugShowTrackSettings(bool isAudio, int index) { showTrackSettings(isAudio, index); }
    nlohmann::json debugVCProbe() const;
    // The keyframe button's frame in its parent ({"x", "y", "w", "h"}; empty without a button),
    // the "key" entry of the toolbar probe.
    nlohmann::json debugKeyframeButtonFrame() const;

private:
    void jumpToKey(bool forward);
    void clearTimelineKey();
    KeysHooks keysHooks_;
    QPointer<KeyframeBar> keyframeBar_;
    QPointer<EditorTrackSummary> trackSummary_;
    QPointer<KeyframeEasePopover> keyframePopover_;
    QPointer<TrackSettingsPopoverVC> trackPopover_;
    QString lastEasingLayoutKey_;
    std::optional<bool> lastPlayheadInside_;

    // --- ease: the keyframe bar's frame tick and the easing edits, each showing only what they
    // changed (VideoModeKeys.cpp)
public:
    // An edit of annotation `index`'s easing, which `write` makes (its undo steps included; false
    // when it wrote nothing), shown at once: the frame is not fetched again and only what the new
    // timing moved is drawn again (the frame at the playhead while the movie plays); the
    // timeline, which draws no easing, is left alone, and the easing section follows.
    void editEasing(std::int64_t index, const std::function<bool()> &write);

private:
    // The diamonds and the add button, and the bar with them; with `changesOnly` (a frame tick)
    // nothing whose state is unchanged is written again.
    void showKeyframeDiamonds(bool changesOnly);
    void showKeyframeBar(bool changesOnly);
    struct KeyframeSlider {
        QPointer<LabeledSlider> slider;
        std::string param;
        std::optional<KeyframeBarModel::DiamondState> shown;
    };
    std::vector<KeyframeSlider> keyframeSliders_; // the diamond table's sliders, in order

    // --- Transport, speed, reverse and look; snapshots; the exports; the state reports
    // (VideoModeTransport.cpp)
public:
    // Reverse playback: pauses, flips the direction and goes to trimOut (on) or trimIn (off).
    void videoToggleReverse();
    // Nothing outside video mode; none toggles; answers the direction afterwards.
    bool debugVideoReverse(std::optional<bool> on);
    // The base then the base backwards ("動画がありません" without a movie).
    void videoAppendReversedClip();
    void debugVideoAppendReversed() { videoAppendReversedClip(); }
    int debugVideoClipCount() const { return int(state_.clips.size()); }
    // The clips of the base: pushed to the track and its clip map rebuilt.
    void setVideoClips(std::vector<VideoClip> clips);
    void debugClearVideoClips();
    // The speed slider's value (snapped to halves, 0.5 … 5) applied to the track and the labels.
    void videoSpeedChanged();
    void selectVideoSpeed(double speed);
    // The speed menu last shown (tests read its items).
    QMenu *videoSpeedMenu() const;
    void debugSetBaseAudio(std::optional<bool> muted, std::optional<double> volume);
    void debugSetVideoColor(std::optional<double> brightness, std::optional<double> contrast,
                            std::optional<double> saturation, std::optional<double> temperature,
                            std::optional<std::vector<std::vector<double>>> curve);
    // The frame under the playhead with everything on the canvas, as PNG: at `path` ("~"
    // expanded, folders made) or under a new capture name in the save folder. The saved file,
    // or none (with a toast) when no frame came about or the file could not be written.
    std::optional<std::filesystem::path> videoSnapshot(const std::optional<QString> &path);
    bool lastSnapshotHadTransparency() const { return lastSnapshotTransparent_; }
    void debugToggleLoop() { videoToggleLoop(); }
    // The exports of the edit (movie, GIF, FCPXML package, the control server's movie).
    VideoExports &exports();
    // Reports: {"ok": false, "error": "not video mode"} or the 15 keys of the summary; the 10
    // keys of the state (also outside video mode); the transport buttons' geometry.
    nlohmann::json debugVideoInfo();
    nlohmann::json debugVideoState() const;
    nlohmann::json debugToolbarProbe() const;
    // The base's own output length and the timeline's; -1 without video.
    double debugOutputDuration() const;
    double debugTimelineDuration() const;
    // Trims through the timeline's own callbacks (one undo step), answering the values after.
    nlohmann::json debugVideoClipTrim(int ann, std::optional<double> tIn,
                                      std::optional<double> tOut);
    nlohmann::json debugVideoTrim(std::optional<double> tIn, std::optional<double> tOut);
    // A left-button drag on the canvas between two image points: down, `steps` moves (at least
    // one), up, delivered straight to the canvas. Nothing while the canvas has no window.
    void debugCanvasDrag(double fromX, double fromY, double toX, double toY);
    void debugDrag(QPointF fromImage, QPointF toImage, int steps);

    // --- aspect and look: the base tone curve (VideoModeTransport.cpp)
    // The document tone curve while a video shows (empty: none): stored on the track, the base
    // curve editor in line, the frame shown again, an edit noted. False without a track.
    bool setVideoCurve(const std::vector<std::vector<double>> &points);
    // The track's colour (nothing without a track), and the four sliders' components set on it
    // with the frame shown again and an edit noted (the curve is setVideoCurve's); false
    // without a track.
    std::optional<ColorAdjustment> videoColor() const;
    bool setVideoColor(const ColorAdjustment &adjustment);
    // The colour panel's sliders and base curve show the track's colour, or the screenshot's
    // once the video has gone.
    void syncVideoColorSliders();

private:
    bool lastSnapshotTransparent_ = false;
    std::shared_ptr<VideoExports> exports_; // shared: its type stays incomplete here
    QPointer<QMenu> speedMenu_;

    // --- Audio: the preview players, the mixer, the audio clips and their control hooks
    // (VideoModeAudio.cpp)
public:
    // Starts, stops, seeks and levels every preview player for playhead time `t`.
    void syncAudioPreview(double t, bool playing);
    // Rebuilds the players of the audio clips and of the video clips' sound when their files
    // changed, or when forced.
    void refreshClipAudioPlayers(bool force);
    // Rebuilds the mixer strips when what they would show changed, or when forced.
    void rebuildMixerChannels(bool force);
    // Sets every meter for playhead time `t` (-1: stopped).
    void updateMixerMeters(double t);
    void updateMixerVisibility();
    void videoToggleMixer();
    bool mixerVisible() const { return mixerVisible_; }
    const std::vector<QPointer<MixerChannelView>> &mixerChannels() const { return mixerChannels_; }
    bool anyAudioSolo() const;
    AudioPreview &audioPreview();
    // The players' maker (tests give fakes); the sound engine's when not set before first use.
    void setAudioPlayerFactory(
        std::function<std::unique_ptr<AudioPreviewPlayer>(const std::filesystem::path &)> f);
    void setBaseVolumeEnvelope(const std::vector<std::vector<double>> &points);
    // The audio clips' edits: one undo step each, then the audio refresh.
    void duplicateAudioClip(std::int64_t index);
    void deleteAudioClip(std::int64_t index);
    void rippleDeleteAudio(std::int64_t index);
    void setAudioLink(std::int64_t index, bool linked);
    // Deletes the selected audio clips and annotations as one undo step.
    void deleteTimelineSelection();
    // Asks for an audio file (window-modal) and adds it at the playhead.
    void videoAddAudio();
    // Adds `file` at the playhead as one undo step; false (with a toast) when it has no sound.
    bool addAudioClipAtPlayhead(const std::filesystem::path &file);
    // Answers the open panel (tests); a window-modal file dialog when not set.
    std::function<std::optional<std::filesystem::path>(QWidget *parent)> chooseAudioFile;
    // The editor's audio clips for the control server's clip records.
    AudioClipSource audioClipSource();
    // The clips as the export mixes them: volumes times the master, mute and solo applied, then
    // the video clips' extracted sound.
    std::vector<AudioClip> effectiveAudioClips() const;
    // The video clips' extracted sound files by movie path, as the mix and the timeline's sound
    // rows read them.
    std::map<QString, QString> clipAudioSourcesByMovie() const;
    // Control hooks.
    nlohmann::json debugSetMasterVolume(double volume);
    nlohmann::json debugSetClipAudio(const std::vector<std::int64_t> &indices,
                                     std::optional<double> volume, std::optional<bool> muted,
                                     std::optional<bool> solo, std::optional<double> fadeIn,
                                     std::optional<double> fadeOut, std::optional<bool> on);
    // Measures the mix on a worker; `reply` runs on the main thread.
    void debugAnalyzeAudio(double from, double to, std::function<void(nlohmann::json)> reply);
    nlohmann::json debugAudioClips();
    // The whole mix with the gain the export gives each clip ("effectiveVolume": master × the
    // clip's volume when it is heard, else 0); "not video mode" outside video mode. The clip
    // sounds' "id" is the control server's to add.
    nlohmann::json debugAudioMix();
    nlohmann::json debugAddAudioClip(const QString &path, double start,
                                     std::optional<double> volume, std::optional<double> fadeIn,
                                     std::optional<double> fadeOut);
    nlohmann::json debugSetAudioClip(std::int64_t index, const nlohmann::json &opts);
    nlohmann::json debugDeleteAudioClip(std::int64_t index, bool ripple);
    double debugMixerLevel(std::int64_t clip, double t) const;

private:
    AudioPreview::Snapshot audioSnapshot() const;
    void audioRefresh();
    std::shared_ptr<AudioPreviewEngine> audioEngine_;
    std::shared_ptr<AudioPreview> audioPreview_;
    std::function<std::unique_ptr<AudioPreviewPlayer>(const std::filesystem::path &)>
        audioPlayerFactory_;
    std::vector<QPointer<MixerChannelView>> mixerChannels_;
    std::string mixerShownKey_;
    bool mixerVisible_ = false;
    bool mixerVisibleRead_ = false;
};

} // namespace pictavo
