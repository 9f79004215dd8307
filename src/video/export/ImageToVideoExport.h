#pragma once

#include "video/export/VideoCanvasExportFail.h"
#include "video/export/VideoObjectInfo.h"

#include <QObject>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pictavo {

class CanvasView;
class MovieWriter;
class VideoObjectCompositor;

// A still canvas holding video or GIF objects as an H.264 movie: the canvas stays still and only
// the objects move, for as long as the longest object runs. A job stepped by the event loop, a
// frame a step; the movie is written to a temporary file and moved into the save folder under a
// new name only when it is complete, so a failure or a cancel leaves no file anywhere. The
// canvas's videoObjectFrames are emptied on every way out.
class ImageToVideoExport : public QObject {
public:
    struct Outcome {
        std::optional<std::filesystem::path> url = {};  // the movie in the save folder
        std::optional<VideoCanvasExportFail> fail = {}; // set on failure
        bool cancelled = false;
    };
    using Completion = std::function<void(const Outcome &)>;

    // Starts on the next turn of the event loop; `progress` gets 0 … 1, `completion` runs once.
    // The canvas must outlive the job or the job stops as cancelled.
    static ImageToVideoExport *start(CanvasView &canvas, std::vector<VideoObjectInfo> objects,
                                     int fps, Completion completion,
                                     std::function<void(double)> progress = {});
    ~ImageToVideoExport() override;
    // Stops before the next frame; completion reports cancelled.
    void cancel() { cancelled_ = true; }

    // The movie's size for a flattened canvas of `pixels`: each side at least 2, then even.
    static QSize movieSize(QSize pixels);
    // Frames for a length: round(dur × fps), at least 1.
    static std::int64_t frameCount(double dur, int fps);

private:
    ImageToVideoExport(CanvasView &canvas, std::vector<VideoObjectInfo> objects, int fps,
                       Completion completion, std::function<void(double)> progress);
    void begin();
    void step();
    void finish(Outcome outcome);

    QPointer<CanvasView> canvas_;
    std::vector<VideoObjectInfo> objects_;
    int fps_ = 30;
    Completion completion_;
    std::function<void(double)> progress_;
    std::unique_ptr<VideoObjectCompositor> compositor_;
    std::unique_ptr<MovieWriter> writer_;
    std::filesystem::path temp_;
    double dur_ = 0;
    double firstWidth_ = 1;
    std::int64_t frames_ = 0;
    std::int64_t next_ = 0;
    bool cancelled_ = false;
    bool done_ = false;
};

} // namespace pictavo
