#pragma once

#include "document/payload/CapturedImage.h"
#include "editor/video/VideoEditRevision.h"
#include "editor/video/VideoEditState.h"
#include "editor/video/VideoLoadWaiters.h"
#include "kit/feedback/CanvasLoadingCover.h"
#include "video/model/VideoProject.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>

class QScrollArea;

namespace pictavo {

class CanvasView;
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
    // A one-shot action the next ready step runs before it releases the waiters.
    void setReadyHook(std::function<void()> hook) { readyHook_ = std::move(hook); }
    // A project to restore on the next ready step instead of the project file.
    void setPendingRestore(VideoProject project) { pendingRestore_ = std::move(project); }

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

    // The video bar, mixer, thumbnails and GPU playback come with their own work; until then
    // these do nothing.
    void buildVideoBar() {}
    void rebuildMixerChannels(bool) {}
    void refreshClipAudioPlayers(bool) {}
    void generateVideoThumbnails() {}
    void updateGPUPlayback(bool) {}
    void ensureClipAudioSource(std::size_t) {}
    void syncReverseButton() {}

private:
    void readyStep(VideoTrack *track, std::int64_t generation);
    void showLoadingOverlay();
    void removeLoadingOverlay();
    void markClean();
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
    std::optional<std::filesystem::path> blankSaveURL_;
    std::optional<std::filesystem::path> redirectURL_;
    std::map<std::string, std::vector<float>> peaksCache_;
    bool timelineSyncScheduled_ = false;
    bool unreadableToastShown_ = false;
};

} // namespace pictavo
