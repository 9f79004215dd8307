/*
 * Applies the card's resize, rotation and crop drags to the document. install puts closures on the
 * pointer controller; its cardDragStep picks the step by drag mode and then fires the redraw and
 * card-moved callbacks. resize and rotate work from the values stored at the press, not from the
 * previous step, so rounding and limits do not build up during a drag. Placement changes are
 * passed as closures to helpers that hold the annotations in place, except that resize runs its
 * change directly while something is selected.
 */
#include "canvas/interaction/CardDragSteps.h"

#include "canvas/interaction/CardHits.h"
#include "canvas/interaction/CropDrag.h"
#include "canvas/interaction/PointerController.h"
#include "canvas/interaction/handles/GroupResize.h"
#include "canvas/layout/CardAnchoring.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/layout/CardPlacement.h"
#include "canvas/state/CanvasDocument.h"
#include "document/payload/FramingBounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pictavo::CardDragSteps {

void anchored(CanvasDocument &doc, const std::function<void()> &change) {
    // The annotations go in as a copy because replaceAnnotation writes to the document's own list.
    // The layout goes in as a function because `change` alters it.
    keepingAnnotationsAnchored(
        std::vector<Annotation>(doc.annotations()),
        [&] {
            return LaidOutCard{doc.layout(), doc.effectiveContentRect()};
        },
        change, [&](std::size_t i, Annotation &&a) { doc.replaceAnnotation(i, std::move(a)); });
}

namespace {

QSizeF canvasSize(const CanvasDocument &doc) {
    return doc.framing.bgCanvasSize.value_or(doc.layout().canvas);
}

} // namespace

void resize(CanvasDocument &doc, const drag::CardResize &m, QPointF p) {
    CanvasFraming &f = doc.framing;
    const QSizeF canvas = canvasSize(doc);
    // A side of 1 or less is treated as 1, which keeps the fit factor finite.
    const double fitW =
        m.startCard.width() > 1 ? canvas.width() / m.startCard.width() : canvas.width();
    const double fitH =
        m.startCard.height() > 1 ? canvas.height() / m.startCard.height() : canvas.height();
    // Canvas 1200 x 800 with a 600 x 500 card at scale 0.5: the fits are 2 and 1.6, so the largest
    // scale is 0.8.
    const double largest = m.startScale * std::min(fitW, fitH);
    const auto scaleFor = [&](double factor) {
        // The upper limit is applied last and wins if it is below 0.1; std::clamp would be
        // undefined with its bounds reversed like that.
        return std::min(largest, std::max(m.startScale * factor, 0.1));
    };
    // Must be read before `change` runs, as limitCardOverflow compares against the bounds from
    // before this step.
    const QRectF before = doc.layout().bb;
    std::function<void()> change;
    if (CardHits::is3D(f)) {
        const QPointF ref = m.startMeasure;
        const double len2 = QPointF::dotProduct(ref, ref);
        // Projects the pointer onto the line from the anchor to the grabbed corner. With ref (200,
        // 100) and the pointer at (300, 150) from the anchor this is 75000 / 50000 = 1.5. The
        // floor of 0.05 stops the card from flipping when the pointer passes the anchor.
        const double factor =
            std::max(len2 > 0.01 ? QPointF::dotProduct(p - m.anchor, ref) / len2 : 1.0, 0.05);
        change = [&doc, &f, &m, before, factor, scaleFor] {
            CardPlacement::setBgScale(f, scaleFor(factor));
            const BGLayout after = doc.layout();
            // The centre at the press, scaled about the anchor: anchor + factor * (aux - anchor).
            const QPointF centre = m.aux * factor + m.anchor * (1 - factor);
            CardPlacement::setCardOrigin(
                f, after, centre - QPointF(after.card.width() / 2, after.card.height() / 2));
            CardPlacement::limitCardOverflow(f, doc.effectiveContentRect(), before);
        };
    } else {
        const double s = std::sin(f.bgRotation), c = std::cos(f.bgRotation);
        const GroupResize::CardMeasure reach =
            GroupResize::cardResizeMeasure(p, m.anchor, m.startCard, m.corner, f.bgRotation);
        // The axis with the larger ratio leads, so the aspect ratio holds.
        const double factor = std::max(reach.dw / std::max(m.startMeasure.x(), 1e-9),
                                       reach.dh / std::max(m.startMeasure.y(), 1e-9));
        change = [&doc, &f, &m, before, factor, scaleFor, reach, s, c, canvas] {
            CardPlacement::setBgScale(f, scaleFor(factor));
            // The origin depends on the new card size, so the layout is read again after the scale
            // is set.
            const BGLayout after = doc.layout();
            const double w = after.card.width(), h = after.card.height();
            // Offset from the card's centre to the corner that stays, before rotation. Dragging
            // corner 3 (bottom right) gives (-w/2, -h/2), the top left.
            const double ex = (m.corner == 1 || m.corner == 3) ? -w / 2 : w / 2;
            const double ey = (m.corner == 0 || m.corner == 1) ? h / 2 : -h / 2;
            // Turns that offset by the roll, subtracts it from the pivot to get the centre, then
            // goes back half a size to the origin. Without roll, a 400 x 300 card with pivot (100,
            // 100) and corner 3 has its centre at (300, 250) and its origin at (100, 100).
            CardPlacement::setCardOrigin(f, after,
                                         QPointF(reach.pivot.x() - (c * ex - s * ey) - w / 2,
                                                 reach.pivot.y() - (s * ex + c * ey) - h / 2));
            CardPlacement::limitCardOverflow(f, doc.effectiveContentRect(), before);
            const bool turned = std::abs(f.bgRotation) > 1e-9;
            // Width and height of the upright box around the turned card; a quarter turn makes 400
            // x 300 into 300 x 400.
            const double wr = turned ? std::abs(c) * w + std::abs(s) * h : w;
            const double hr = turned ? std::abs(s) * w + std::abs(c) * h : h;
            // Half the smaller free margin: canvas 1000 x 800 and card 600 x 500 give min(300,
            // 400) / 2 = 150.
            f.bgPadding = std::max(0.0, std::min(canvas.height() - hr, canvas.width() - wr) * 0.5);
        };
    }
    if (!doc.selection().empty())
        change();
    else
        GroupResize::keepingAnnotationsFixed(doc, change);
}

void setBgRotation(CanvasDocument &doc, double angle) {
    // std::clamp would let a NaN through into the framing.
    if (!std::isfinite(angle))
        return;
    // Stored as given: callers that want a wrapped angle (the rotation drag) wrap it themselves.
    const double r = std::clamp(angle, -framingbounds::kLimit, framingbounds::kLimit);
    anchored(doc, [&] { doc.framing.bgRotation = r; });
}

void rotate(CanvasDocument &doc, const drag::CardRotate &m, QPointF view, bool shift) {
    // Angle from straight up, growing clockwise on screen: a pointer directly right of the centre
    // gives pi / 2. CardGesture measures startAngle the same way.
    const double a = std::atan2(view.x() - m.centre.x(), m.centre.y() - view.y());
    double r = m.startRotation + (a - m.startAngle);
    // Wraps the sum into one turn, so 190 degrees becomes -170.
    r = std::atan2(std::sin(r), std::cos(r));
    if (shift) {
        constexpr double step = std::numbers::pi / 12;
        // Rounds the resulting roll, not the turn since the press: 52 degrees becomes 45 whatever
        // the start.
        r = std::round(r / step) * step;
    }
    setBgRotation(doc, r);
}

void install(PointerController &pointer, CanvasDocument &doc,
             std::function<void()> onContentResized) {
    // The closures hold `pointer` and `doc` by reference, so the document has to outlive their
    // use.
    pointer.cardDragStep = [&pointer, &doc](const DragMode &mode, const PointerEvent &e) {
        if (const auto *m = mode.as<drag::CardResize>()) {
            pointer.cardDidDrag = true;
            resize(doc, *m, e.view);
        } else if (const auto *r = mode.as<drag::CardRotate>()) {
            pointer.cardDidDrag = true;
            rotate(doc, *r, e.view, e.shift);
        } else if (const auto *c = mode.as<drag::Crop>()) {
            if (!pointer.cropMode)
                return;
            CropDrag::step(doc, *pointer.cropMode, *c, e);
        } else {
            // Other drag modes leave here without firing the callbacks below.
            return;
        }
        if (pointer.onRedraw)
            pointer.onRedraw();
        if (pointer.onCardMoved)
            pointer.onCardMoved();
    };
    pointer.startCropDrag = [&pointer, &doc](const PointerEvent &e) -> std::optional<drag::Crop> {
        if (!pointer.cropMode)
            return std::nullopt;
        return CropDrag::press(doc, *pointer.cropMode, e, pointer.magnification);
    };
    pointer.exitCropMode = [&pointer, &doc, onContentResized] {
        if (!pointer.cropMode)
            return;
        if (pointer.cropMode->kind == CropTarget::Kind::card) {
            CardPlacement::releaseCanvasSize(doc.framing); // a fixed size stays fixed
            if (onContentResized)
                onContentResized();
        }
        // Reset only after its kind has been read, and before the redraw, so that the redraw finds
        // crop mode ended.
        pointer.cropMode.reset();
        if (pointer.onRedraw)
            pointer.onRedraw();
    };
}

} // namespace pictavo::CardDragSteps
