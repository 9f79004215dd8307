/*
 * Rewrites selected image objects in place. Framing swaps the picture for a rendered one and keeps
 * the unframed bytes beside it, while balancing leaves the picture alone and resizes the rectangle
 * around a crop stored as fractions of the picture. Framing clears that crop, since the fractions
 * belong to the picture being replaced. Both edit a copy of the annotation and hand it back
 * through replaceAnnotation once an undo step is recorded.
 */
#include "canvas/interaction/ObjectFraming.h"

#include "canvas/card/FramedObject.h"
#include "canvas/layout/CardOutline.h"
#include "canvas/state/CanvasDocument.h"

#include <QImage>
#include <algorithm>
#include <cmath>

namespace pictavo::ObjectFraming {

bool setObjectFrame(CanvasDocument &doc, FrameStyle style, std::optional<std::int64_t> colorIndex) {
    // Gathered before the undo step, so a selection with nothing to frame leaves the history
    // alone.
    std::vector<std::int64_t> candidates;
    for (std::int64_t i : doc.selection())
        if (FramedObject::canTakeFrame(doc, i))
            candidates.push_back(i);
    if (candidates.empty())
        return false;
    doc.recordUndo();
    bool changed = false;
    for (std::int64_t i : candidates) {
        Annotation a = doc.annotations()[std::size_t(i)];
        const QByteArray base = a.objectFrameOriginalPNG ? *a.objectFrameOriginalPNG : *a.imagePNG;
        const QImage image = QImage::fromData(base);
        if (image.isNull())
            continue;
        const std::int64_t colour = colorIndex.value_or(a.objectFrameColor);
        if (style != FrameStyle::none) {
            const auto png = FramedObject::renderFramedObjectPNG(image, style, colour);
            if (!png)
                continue;
            a.imagePNG = *png;
            a.objectFrameOriginalPNG = base;
            a.objectFrame = FrameStyleInfo::rawValue(style);
        } else {
            a.imagePNG = base;
            a.objectFrameOriginalPNG.reset();
            a.objectFrame = 0;
        }
        a.objectFrameColor = std::max<std::int64_t>(colour, 0);
        a.imageBalanceCrop.reset();
        // Removing a frame from an object that has none ends in an equal copy, which must not
        // count as a change.
        if (a == doc.annotations()[std::size_t(i)])
            continue;
        doc.replaceAnnotation(std::size_t(i), std::move(a));
        // Works on the document's object by index, so the new picture has to be stored first.
        FramedObject::fitObjectRectToImageAspect(doc, i);
        changed = true;
    }
    if (!changed)
        doc.discardUndoIfUnchanged();
    return changed;
}

BalanceResult setImageBalance(CanvasDocument &doc, bool on) {
    if (doc.selection().empty())
        return BalanceResult::unchanged;
    // The set is ordered, so of several selected annotations the one with the lowest index is
    // used.
    const std::int64_t index = *doc.selection().begin();
    if (index < 0 || std::size_t(index) >= doc.annotations().size())
        return BalanceResult::unchanged;
    Annotation a = doc.annotations()[std::size_t(index)];
    const QImage image =
        a.tool == Tool::object && a.imagePNG ? QImage::fromData(*a.imagePNG) : QImage();
    if (image.isNull())
        return BalanceResult::notImageObject;
    // Start and end may lie at any two opposite corners; the rectangle is normalised before the
    // fractions are applied.
    const QRectF r(QPointF(std::min(a.start.x(), a.end.x()), std::min(a.start.y(), a.end.y())),
                   QSizeF(std::abs(a.end.x() - a.start.x()), std::abs(a.end.y() - a.start.y())));
    if (on) {
        if (a.imageBalanceCrop)
            return BalanceResult::unchanged;
        const auto c = CardOutline::imageContentCropRect(image);
        if (!c)
            return BalanceResult::alreadyBalanced;
        // Example across: a 200 pixel picture with its crop at 50, 100 wide, gives nx 0.25 and nw
        // 0.5. An object at x 10, 80 wide, then starts at 30 and is 40 wide.
        const double W = image.width(), H = image.height();
        const double nx = c->x() / W, ny = c->y() / H, nw = c->width() / W, nh = c->height() / H;
        doc.recordUndo();
        a.start = QPointF(r.x() + nx * r.width(), r.y() + ny * r.height());
        a.end = a.start + QPointF(nw * r.width(), nh * r.height());
        a.imageBalanceCrop = std::vector<double>{nx, ny, nw, nh};
    } else {
        const auto &crop = a.imageBalanceCrop;
        // Width and height are divisors below, so they must be above zero; the negated test turns
        // away NaN as well.
        if (!crop || crop->size() != 4 || !((*crop)[2] > 0) || !((*crop)[3] > 0))
            return BalanceResult::unchanged;
        const double nx = (*crop)[0], ny = (*crop)[1], nw = (*crop)[2], nh = (*crop)[3];
        if (!std::isfinite(nx) || !std::isfinite(ny) || !std::isfinite(nw) || !std::isfinite(nh))
            return BalanceResult::unchanged;
        doc.recordUndo();
        // Inverts the shrink: 40 / 0.5 is 80 wide again, and 30 - 80 * 0.25 is back at 10. It
        // starts from the current rectangle, so a move or resize made while balanced is kept.
        const double fullW = r.width() / nw, fullH = r.height() / nh;
        a.start = QPointF(r.x() - fullW * nx, r.y() - fullH * ny);
        a.end = a.start + QPointF(fullW, fullH);
        a.imageBalanceCrop.reset();
    }
    doc.replaceAnnotation(std::size_t(index), std::move(a));
    if (doc.onSelectionChanged)
        doc.onSelectionChanged();
    return BalanceResult::changed;
}

} // namespace pictavo::ObjectFraming
