#pragma once

#include "video/gpu/GPUClipSync.h"
#include "video/gpu/GPUFrontOverlayView.h"

#include <QPointer>
#include <map>
#include <vector>

namespace pictavo {

// The widgets of GPU clip playback stacked into the canvas, under every child the canvas
// already has, bottom to top: the lowest clip's host, an overlay for the annotations between it
// and the next clip (when there are any), the next host, …, the highest clip's host, and the
// top overlay for every annotation above it. All start hidden.
class GPUClipLayers {
public:
    GPUClipLayers(QWidget *canvas, const std::vector<GPUClipSync::Clip> &clips,
                  const std::map<int, QWidget *> &hosts,
                  const GPUFrontOverlayView::SegmentPainter &paintSegment);

    // Overlays, the top one first.
    const std::vector<QPointer<GPUFrontOverlayView>> &overlays() const { return overlays_; }
    // Shows every overlay and each host whose clip `visible` says is shown.
    void show(const std::function<bool(int clipIndex)> &visible);
    // Removes and deletes the overlays (the hosts belong to their players' owner).
    void teardown();

private:
    std::vector<QPointer<GPUFrontOverlayView>> overlays_;
    std::map<int, QPointer<QWidget>> hosts_;
};

} // namespace pictavo
