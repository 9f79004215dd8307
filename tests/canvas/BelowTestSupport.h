#pragma once

// A photograph-like capture and a one-call render of a document, for the tests of the painters
// that show the pixels below them (blur boxes, magnifiers).
#include "canvas/painters/PainterSet.h"
#include "canvas/render/CanvasRenderer.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "document/Annotation.h"

#include "CanvasTestSupport.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace pictavo::test {

// A diagonal colour gradient with a band of fine black and white stripes (every filter turns
// them grey) and a line of dark text, `w` x `h` pixels at one pixel per point.
inline QImage photo(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb(40 + 200 * x / std::max(w - 1, 1), 60 + 160 * y / std::max(h - 1, 1),
                          200 - 120 * x / std::max(w - 1, 1));
    }
    QPainter p(&image);
    for (int x = 0; x < w; x += 4)
        p.fillRect(x, h / 3, 2, h / 3, x % 8 ? Qt::white : Qt::black);
    QFont font;
    font.setPixelSize(std::max(h / 8, 6));
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(20, 20, 30));
    p.drawText(QRectF(0, h * 0.72, w, h * 0.25), Qt::AlignCenter, "Pictavo 2026");
    return image;
}

inline CanvasDocument photoDocument(int w, int h) {
    CanvasDocument doc(CapturedImage{photo(w, h), QSizeF(w, h), false});
    doc.framing = bareFraming();
    return doc;
}

inline Annotation blurBox(QRectF box, std::int64_t style, double scale = 10) {
    Annotation a(Tool::blur, box.topLeft(), box.bottomRight(), Color::rgba(0, 0, 0));
    a.cornerRadius = 0;
    a.mosaicStyle = style;
    a.blurPixelScale = scale;
    return a;
}

inline Annotation lens(QRectF box, double magnification) {
    Annotation a(Tool::magnifier, box.topLeft(), box.bottomRight(), Color::rgba(1, 1, 1));
    a.magnification = magnification;
    a.isSquare = true;
    a.cornerRadius = 0;
    a.outlineWidth = 0;
    return a;
}

inline Annotation solidRect(QRectF box, Color c) {
    Annotation a(Tool::rect, box.topLeft(), box.bottomRight(), c);
    a.filled = true;
    a.fillColor = c;
    a.strokeEnabled = false;
    a.lineWidth = 0;
    return a;
}

// The document drawn as an export at `scale` pixels per point, with the given caches.
inline QImage drawDocument(const CanvasDocument &doc, RenderCaches &caches, double scale = 1,
                           const PainterSet &painters = PainterSet::builtIn()) {
    const QSizeF size = doc.layout().canvas;
    QImage out(int(std::lround(size.width() * scale)), int(std::lround(size.height() * scale)),
               QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    const CanvasViewState view;
    CanvasRenderer renderer(doc, view, caches, painters);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    CanvasRenderer::Options options;
    options.isExporting = true;
    renderer.draw(p, options);
    return out;
}

inline QImage drawDocument(const CanvasDocument &doc, double scale = 1) {
    RenderCaches caches;
    return drawDocument(doc, caches, scale);
}

// The largest difference of any channel between two pixels.
inline int channelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

// The largest channel difference between the two images inside `rect` (pixels).
inline int worstDistance(const QImage &a, const QImage &b, const QRect &rect) {
    int worst = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            worst = std::max(worst, channelDistance(a.pixel(x, y), b.pixel(x, y)));
    return worst;
}

} // namespace pictavo::test
