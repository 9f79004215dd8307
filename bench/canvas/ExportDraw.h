#pragma once

#include "canvas/painters/PainterSet.h"
#include "canvas/render/CanvasRenderer.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"

#include <QImage>
#include <QPainter>

namespace pictavo::bench {

// One export-style draw of `doc` at 2x into a 2880 x 1800 target that is kept between calls.
inline void drawAt2x(const CanvasDocument &doc, RenderCaches &caches, const PainterSet &painters) {
    static QImage target(2880, 1800, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    const CanvasViewState view;
    CanvasRenderer r(doc, view, caches, painters);
    CanvasRenderer::Options o;
    o.isExporting = true;
    r.draw(p, o);
}

} // namespace pictavo::bench
