/*
 * Builds the callbacks through which clip playback reads and drives a canvas. Each callback tests
 * its own QPointer, which turns null when the canvas is destroyed, while `widget` stays a plain
 * pointer whose holder has to track the canvas's life itself.
 */
#include "video/gpu/GPUCanvasHooks.h"

#include "canvas/CanvasView.h"

#include <QPointer>

namespace pictavo {

GPUClipPlayback::Canvas GPUCanvasHooks::of(CanvasView &canvas) {
    const QPointer<CanvasView> view(&canvas);
    GPUClipPlayback::Canvas hooks;
    hooks.widget = &canvas;
    hooks.annotation = [view](int index) -> const Annotation * {
        if (!view)
            return nullptr;
        const auto &list = view->document().annotations();
        // Points into the canvas's own list, so it is fetched anew for each use rather than kept.
        return index >= 0 && std::size_t(index) < list.size() ? &list[std::size_t(index)] : nullptr;
    };
    hooks.hostFrame = [view](int index) { return view ? view->gpuHostFrame(index) : QRect(); };
    hooks.handOver = [view](const std::vector<int> &clips, std::optional<int> split) {
        if (view)
            view->setGPUPlayback(clips, split);
    };
    hooks.paintSegment = [view](QPainter &p, int from, int to, bool isTop, const QRect &dirty) {
        if (view)
            view->drawGPUSegmentPass(p, from, to, isTop, dirty);
    };
    return hooks;
}

} // namespace pictavo
