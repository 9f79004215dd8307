#pragma once

#include "video/gpu/GPUClipLayers.h"
#include "video/gpu/GPUClipSync.h"

#include <QRect>
#include <memory>
#include <optional>

namespace pictavo {

struct Annotation;
class GPUGradeBox;
class GPUMoviePlayer;
class GPUPassthroughView;

// Movie objects played on the GPU over the canvas: a surface and a player per object, stacked
// with the overlays that draw the annotations between and above them, kept at the timeline's
// time and graded by each object's colour settings. The canvas is reached through hooks (it
// lives in a lower layer).
class GPUClipPlayback {
public:
    struct Canvas {
        QWidget *widget = nullptr;
        // The annotation at an index, none past the list's end.
        std::function<const Annotation *(int index)> annotation;
        // Where the object at an index is displayed now, in the widget's coordinates.
        std::function<QRect(int index)> hostFrame;
        // Hands the clips over (engaged) or back (empty, none): the canvas stops or resumes
        // painting them.
        std::function<void(const std::vector<int> &clipIndices, std::optional<int> frontSplit)>
            handOver;
        GPUFrontOverlayView::SegmentPainter paintSegment;
        // Host seconds the players and their correction keep time with; empty: the steady
        // clock. Tests move it themselves.
        std::function<double()> hostTime;
    };

    // None for no clips, or where no OpenGL 3.3 core context can be had (said once in the
    // diagnostic log): the canvas then plays the objects itself.
    static std::unique_ptr<GPUClipPlayback> make(std::vector<GPUClipSync::Clip> clips,
                                                 Canvas canvas);
    ~GPUClipPlayback();

    void sync(double outT, double rate, bool playing);
    std::optional<double> clockTime() const { return sync_->clockTime(); }
    std::optional<double> timebaseTime(double hostTime) const {
        return sync_->timebaseTime(hostTime);
    }
    std::optional<double> pauseAndSnapshot() { return sync_->pauseAndSnapshot(); }
    bool needsRebuild() const { return sync_->needsRebuild(); }
    bool engaged() const { return sync_->engaged(); }
    bool clockPending() const { return sync_->clockPending(); }
    int seekCount() const { return sync_->seekCount(); }
    std::vector<int> clipIndices() const { return sync_->clipIndices(); }
    nlohmann::json debugItems(double outT) const { return sync_->debugItems(outT); }
    void teardown();

private:
    struct Host {
        std::shared_ptr<GPUGradeBox> grade;
        GPUPassthroughView *view = nullptr;
        GPUMoviePlayer *player = nullptr; // owned by sync_
    };

    GPUClipPlayback() = default;
    static bool coreContextAvailable();

    Canvas canvas_;
    QPointer<QWidget> widget_; // the canvas may go first
    std::vector<Host> hosts_;  // in the clips' order
    std::unique_ptr<GPUClipSync> sync_;
    std::unique_ptr<GPUClipLayers> layers_;
    bool handedOver_ = false;
};

} // namespace pictavo
