/*
 * Stacks the clips' host widgets and the overlays it creates into the canvas, then shows or
 * removes them on request. The order comes from GPUClipSync::stacking. Overlays are created here
 * and deleted by teardown, while hosts are only referenced; both are held through QPointer, so a
 * widget that went with the canvas is skipped.
 */
#include "video/gpu/GPUClipLayers.h"

namespace pictavo {

GPUClipLayers::GPUClipLayers(QWidget *canvas, const std::vector<GPUClipSync::Clip> &clips,
                             const std::map<int, QWidget *> &hosts,
                             const GPUFrontOverlayView::SegmentPainter &paintSegment) {
    using Layer = GPUClipSync::Layer;
    const std::vector<Layer> layers = GPUClipSync::stacking(clips);
    // From the top down, each lowered to the bottom: the last one lowered ends lowest, and all
    // stay under the canvas's own children.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        QWidget *w = nullptr;
        if (it->kind == Layer::Host) {
            auto found = hosts.find(it->clipIndex);
            // A clip without a widget gets no layer; the overlays around it keep their ranges.
            if (found == hosts.end() || !found->second)
                continue;
            w = found->second;
            w->setParent(canvas);
            hosts_[it->clipIndex] = w;
        } else {
            auto *overlay = new GPUFrontOverlayView(canvas, it->from, it->to,
                                                    it->kind == Layer::TopOverlay, paintSegment);
            overlays_.push_back(overlay);
            w = overlay;
        }
        w->hide();
        w->lower();
    }
}

void GPUClipLayers::show(const std::function<bool(int clipIndex)> &visible) {
    for (const auto &overlay : overlays_)
        if (overlay)
            overlay->show();
    for (const auto &[index, host] : hosts_)
        if (host)
            host->setVisible(visible(index));
}

void GPUClipLayers::teardown() {
    // An overlay already destroyed reads as null here, and deleting null does nothing.
    for (const auto &overlay : overlays_)
        delete overlay.data();
    overlays_.clear();
    hosts_.clear();
}

} // namespace pictavo
