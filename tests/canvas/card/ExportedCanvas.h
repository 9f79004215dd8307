#pragma once

#include "canvas/painters/PainterSet.h"
#include "canvas/render/CanvasRenderer.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"

#include <QPainter>

namespace pictavo::test {

// The whole canvas drawn as an export at one pixel per point over `under`, with fresh caches.
inline QImage exportedCanvas(const CanvasDocument &doc, QColor under = Qt::transparent) {
    QImage out(doc.layout().canvas.toSize(), QImage::Format_ARGB32_Premultiplied);
    out.fill(under);
    QPainter p(&out);
    CanvasViewState view;
    RenderCaches caches;
    CanvasRenderer r(doc, view, caches, PainterSet::builtIn());
    r.draw(p, CanvasRenderer::Options{true, 1, {}});
    return out;
}

} // namespace pictavo::test
