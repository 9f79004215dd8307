#pragma once

#include "capture/recording/RecordingStream.h"

#include <QDateTime>
#include <QRectF>
#include <QString>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace pictavo {

// The screen recorder: records one area of one display into a temporary movie (MPEG-4 or
// QuickTime, as the recording settings choose) and hands the finished movie to the capture
// coordinator. It owns the application's recording state, broadcast as `stateDidChange` at every
// change. Main thread only: the stream's reports from its own threads arrive here as queued calls.
class Recorder {
public:
    static constexpr const char *stateDidChange = "PictavoRecorderStateDidChange";
    // How long a stopped recording may take to finish its movie before it is finished for it.
    static constexpr double finishTimeoutSeconds = 6.0;

    // What the recorder reaches outside itself; tests replace them.
    struct Hooks {
        RecordingStreamFactory startStream; // default: the X display
        std::function<void(const std::filesystem::path &, bool gif)> deliver; // the coordinator
        std::function<void(const QString &, double)> toast; // default: the capture toast
        std::function<void()> startOverlays;                // by their settings
        std::function<void()> stopOverlays;
        // Whether a movie can be read and names its duration; default: libavformat.
        std::function<bool(const std::filesystem::path &, std::string *why)> movieIsComplete;
        static Hooks live();
    };

    static Recorder &shared();

    bool isRecording() const { return isRecording_; }
    const std::optional<QDateTime> &startedAt() const { return startedAt_; }
    // Called at every change of `isRecording`, just before the notification.
    std::function<void()> onStateChange;

    // Starts recording `regionCocoa` (screen space: points, bottom-left origin). Does nothing
    // while recording. Throws CaptureError (no display) or Error (the stream could not start).
    void start(const QRectF &regionCocoa, bool gif);
    // Ends the current recording; the movie arrives at the coordinator later.
    void stop();

    // The temporary movie of a new recording.
    // A new movie in the temporary folder, named for `container`'s file.
    static std::filesystem::path
    temporaryMovieURL(MovieContainer container = MovieContainer::quickTime);
    // The output size of an area: each side × scale, whole part, lowest bit cleared.
    static QSize outputSize(QSizeF points, double scale);

    // Tests: how many movies wait for their file.
    std::size_t pendingCount() const { return pending_.size(); }
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    // Back to idle with the live hooks; pending movies are forgotten (tests).
    void resetForTesting();

private:
    struct Pending {
        std::filesystem::path url;
        bool gif = false;
    };
    using StreamPtr = std::shared_ptr<RecordingStream>;

    Recorder();
    void setRecording(bool recording);
    void handleFinished(const StreamPtr &stream);
    void handleFailed(const StreamPtr &stream, const std::string &error);
    void handleStreamStopped(const StreamPtr &stream, const std::string &error);
    void failureToast(const std::string &error);

    bool isRecording_ = false;
    std::optional<QDateTime> startedAt_;
    StreamPtr stream_;
    std::map<const RecordingStream *, std::pair<StreamPtr, Pending>> pending_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0); // queued calls of a reset drop
    Hooks hooks_;
};

} // namespace pictavo
