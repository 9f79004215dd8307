/*
 * Rewrites an annotation after its HTML was edited, keeping the content where it was on the
 * canvas. still and animation both derive the old content's top-left from the annotation's
 * recorded render size and padding, then replace those records with the new ones. conversion uses
 * the same records to map page pixels to the canvas.
 */
#include "editor/html/HTMLEditApply.h"

#include "document/Annotation.h"

#include <algorithm>
#include <cmath>

namespace pictavo::HTMLEditApply {

namespace {

double finiteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

// Canvas points per CSS pixel of the old render, across and down.
QPointF oldFactor(const Annotation &a) {
    // An object 800 points wide with a render of 400 pixels gives 2, so a padding of 10 moves the
    // content in by 20. The absolute difference also covers an object whose end lies left of or
    // above its start.
    const double renderW = finiteOr(a.htmlRenderW, 0), renderH = finiteOr(a.htmlRenderH, 0);
    return {renderW > 0 ? std::abs(a.end.x() - a.start.x()) / renderW : 1.0,
            renderH > 0 ? std::abs(a.end.y() - a.start.y()) / renderH : 1.0};
}

// Where the old content's top-left lies on the canvas.
QPointF oldContentOrigin(const Annotation &a) {
    const QPointF k = oldFactor(a);
    return {std::min(a.start.x(), a.end.x()) + k.x() * finiteOr(a.htmlPadX, 0),
            std::min(a.start.y(), a.end.y()) + k.y() * finiteOr(a.htmlPadY, 0)};
}

// A missing key, a value that is not a number and a non-finite number all give the fallback.
double number(const nlohmann::json &rect, const char *key, double fallback) {
    const auto it = rect.find(key);
    if (it == rect.end() || !it->is_number())
        return fallback;
    return finiteOr(it->get<double>(), fallback);
}

} // namespace

void still(Annotation &a, const QString &html, const QByteArray &png, double width, double height,
           double fps) {
    // Must come first: the lines below overwrite the corners, padding and render size it is
    // computed from.
    const QPointF topLeft = oldContentOrigin(a);
    a.start = topLeft;
    a.end = topLeft + QPointF(width, height);
    a.imagePNG = png;
    a.imageOriginalPNG.reset();
    a.videoObjectPath.clear();
    a.htmlSource = html;
    a.htmlDuration = 0;
    a.htmlFPS = fps;
    a.htmlPadX = 0;
    a.htmlPadY = 0;
    a.htmlRenderW = width;
    a.htmlRenderH = height;
}

void animation(Annotation &a, const QString &html, const QString &moviePath, double cssW,
               double cssH, int padX, int padY, double duration, double fps) {
    // With old content at x = 120 and padX 16 the object starts at 104. The next edit finds 104 +
    // 16 = 120 again, because size and render size are now equal.
    const QPointF topLeft = oldContentOrigin(a) - QPointF(padX, padY);
    a.start = topLeft;
    a.end = topLeft + QPointF(cssW, cssH);
    a.videoObjectPath = moviePath;
    a.htmlSource = html;
    a.htmlDuration = duration;
    a.htmlFPS = fps;
    a.htmlPadX = padX;
    a.htmlPadY = padY;
    a.htmlRenderW = cssW;
    a.htmlRenderH = cssH;
}

Conversion conversion(const Annotation &a, const nlohmann::json &rect) {
    const double rectW = number(rect, "w", 400);
    const double renderW = finiteOr(a.htmlRenderW, 0);
    const double padX = finiteOr(a.htmlPadX, 0), padY = finiteOr(a.htmlPadY, 0);
    Conversion c;
    // A rectangle 800 wide over a render of 400 with padX 10 gives scale 2, content width 380 and
    // an origin 20 points inside the rectangle.
    c.scale = renderW > 0 ? rectW / renderW : 1;
    c.contentWidth = renderW > 0 ? renderW - 2 * padX : rectW;
    c.origin =
        QPointF(number(rect, "x", 0) + c.scale * padX, number(rect, "y", 0) + c.scale * padY);
    return c;
}

} // namespace pictavo::HTMLEditApply
