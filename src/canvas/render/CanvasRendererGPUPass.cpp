/*
 * Draws one index range of the annotation list as an overlay pass, placing the veil just before
 * the last spotlight below the front split when the range contains it. Without a front split it
 * draws nothing.
 */
#include "canvas/render/CanvasRenderer.h"

#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"

#include <QPainter>
#include <algorithm>

namespace pictavo {

void CanvasRenderer::drawGPUSegmentPass(QPainter &p, std::int64_t from, std::int64_t to, bool isTop,
                                        const QRectF &rect, const Options &options) {
    if (!view_.gpuFrontSplit)
        return;
    prepare(options);
    // While this is set, movieCover reports no cover.
    gpuOverlayPass_ = true;
    const auto count = std::int64_t(doc_.annotations().size());
    const std::int64_t split = *view_.gpuFrontSplit > 0 ? std::min(*view_.gpuFrontSplit, count) : 0;
    const std::int64_t upper = std::min(to, count);
    // Limited to upper, so a range past the list's end becomes empty.
    std::int64_t lower = std::min(std::max<std::int64_t>(from, 0), upper);
    if (const std::optional<std::size_t> k = lastSpotlight(std::size_t(split))) {
        const auto at = std::int64_t(*k);
        if (lower <= at && at < upper) {
            drawAnnotations(p, std::size_t(lower), *k, false);
            drawVeil(p, rect);
            // The spotlight itself follows the veil: for range 2 to 8 with it at 5, the steps are
            // 2 to 5, veil, 5 to 8.
            lower = at;
        }
        drawAnnotations(p, std::size_t(lower), std::size_t(upper), isTop);
    } else {
        // No veil here: the canvas's own pass drew it below the movies, where the order of the
        // list puts it (see drawFront).
        drawAnnotations(p, std::size_t(lower), std::size_t(upper), isTop);
    }
    gpuOverlayPass_ = false;
}

} // namespace pictavo
