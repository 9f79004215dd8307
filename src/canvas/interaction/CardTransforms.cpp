/*
 * Builds a new capture from the document's image for a crop, a quarter turn or a mirror, and hands
 * it to the editor through a callback. The crop goes from a point rectangle to whole pixels and
 * back to points; the turn and the mirrors run pixels and annotations through the same Isometry.
 * Both end in capture, which encodes the new base image and copies the document's state into the
 * payload. The document is held as const and only read, so a failed step leaves it as it was and
 * ends in a toast.
 */
#include "canvas/interaction/CardTransforms.h"

#include "canvas/state/CanvasDocument.h"
#include "document/transform/AnnotationTransform.h"
#include "foundation/Toast.h"
#include "platform/DebugLog.h"

#include <QTransform>
#include <cmath>
#include <numbers>

namespace pictavo {

namespace {

// A quarter turn or a mirror of an image of point size `size`, as a map of document points.
struct Isometry {
    CardTransforms::Orientation orientation;
    // The size before the change; map needs it even though a turn swaps width and height in the
    // result.
    QSizeF size;

    QPointF map(QPointF p) const {
        switch (orientation) {
        case CardTransforms::Orientation::turnClockwise:
            // For a 200 by 100 image the old top-left (0, 0) lands on (100, 0), the top-right of
            // the new 100 by 200 image.
            return {size.height() - p.y(), p.x()};
        case CardTransforms::Orientation::mirrorHorizontal:
            return {size.width() - p.x(), p.y()};
        case CardTransforms::Orientation::mirrorVertical:
            return {p.x(), size.height() - p.y()};
        }
        return p;
    }
    bool turns() const { return orientation == CardTransforms::Orientation::turnClockwise; }
};

template <class F> void eachPosition(std::vector<QPointF> &points, F f) {
    for (QPointF &p : points)
        p = f(p);
}

// Mapping swaps which corner is top-left: a horizontal mirror puts the left edge on the right.
// Without normalizing, the box would come out with a negative width or height.
QRectF mappedBox(const Isometry &iso, QPointF a, QPointF b) {
    return QRectF(iso.map(a), iso.map(b)).normalized();
}

// The annotation moved with its image. A drawing given by its own points has every point
// mapped; a drawing laid out in its box keeps its box size and turns (or mirrors) about its
// pivot, the pivot landing where the image takes it.
Annotation moved(const Annotation &a, const Isometry &iso) {
    Annotation r = a;
    const auto map = [&iso](QPointF p) { return iso.map(p); };
    // A callout point of exactly (0, 0) is treated as not set. Mapping it would give it a position
    // such as (width, 0) and make it look like a real one.
    for (QPointF *p : {&r.calloutTail, &r.calloutTailBase1, &r.calloutTailBase2})
        if (*p != QPointF(0, 0))
            *p = iso.map(*p);
    if (r.tool == Tool::magnifier && r.magScope) {
        const QRectF m = mappedBox(iso, r.magMonitorStart, r.magMonitorEnd);
        r.magMonitorStart = m.topLeft();
        r.magMonitorEnd = m.bottomRight();
    }
    // The mapped points already carry the turn or mirror, so this branch returns before rotation,
    // flips and pivot are changed; doing both would apply the change twice.
    if (!r.points.empty()) {
        eachPosition(r.points, map);
        const QRectF box = mappedBox(iso, r.start, r.end);
        r.start = box.topLeft();
        r.end = box.bottomRight();
        return r;
    }
    const QRectF box = QRectF(a.start, a.end).normalized();
    QPointF travel;
    if (iso.turns()) {
        // The pivot is stored as fractions of the box. In a 200 by 100 image a 40 by 20 box at
        // (10, 10) with pivot 0.5, 0.5 has its pivot at (30, 20); the turn takes that to (80, 30),
        // so the box travels by (50, 10) and keeps its 40 by 20 size.
        const QPointF pivot(box.left() + a.rotationPivotX * box.width(),
                            box.top() + a.rotationPivotY * box.height());
        travel = iso.map(pivot) - pivot;
        // The remainder keeps the angle within half a turn either way: 135 degrees plus 90 gives
        // 225, stored as -135.
        r.rotation = std::remainder(a.rotation + std::numbers::pi / 2, 2 * std::numbers::pi);
    } else {
        const QRectF m = mappedBox(iso, box.topLeft(), box.bottomRight());
        travel = m.topLeft() - box.topLeft();
        // A mirror reverses the sense of rotation, so the angle changes sign.
        r.rotation = -a.rotation;
        if (iso.orientation == CardTransforms::Orientation::mirrorHorizontal) {
            r.flipH = !a.flipH;
            // The pivot fraction is counted from the left edge, so it is mirrored too: 0.25
            // becomes 0.75.
            r.rotationPivotX = 1 - a.rotationPivotX;
        } else {
            r.flipV = !a.flipV;
            r.rotationPivotY = 1 - a.rotationPivotY;
        }
    }
    r.start = box.topLeft() + travel;
    r.end = box.bottomRight() + travel;
    // Anchors only travel with the box and keep their place inside it; the turn or flip is carried
    // by the rotation and flip fields set above.
    eachPosition(r.shapeAnchors, [travel](QPointF p) { return p + travel; });
    for (VectorSubpath &sp : r.vectorSubpaths)
        eachPosition(sp.anchors, [travel](QPointF p) { return p + travel; });
    // Keyframes hold their own centre positions, so each centre is mapped through the whole image
    // change, not shifted by the box's travel.
    for (AnimKeyframe &k : r.animKeys) {
        const QPointF c = iso.map(QPointF(k.cx, k.cy));
        k.cx = c.x();
        k.cy = c.y();
    }
    return r;
}

// The pixel operation for each orientation has to match Isometry::map, or the annotations would
// part from what they mark. Qt's rotate(90) is clockwise on a y-down image, like map.
QImage transformedPixels(const QImage &image, CardTransforms::Orientation o) {
    switch (o) {
    case CardTransforms::Orientation::turnClockwise:
        return image.transformed(QTransform().rotate(90));
    case CardTransforms::Orientation::mirrorHorizontal:
        return image.mirrored(true, false);
    case CardTransforms::Orientation::mirrorVertical:
        return image.mirrored(false, true);
    }
    // A null image makes capture return none, so an unknown orientation ends as a failed
    // transform.
    return {};
}

} // namespace

std::optional<CapturedImage> CardTransforms::capture(const QImage &pixels, QSizeF pointSize,
                                                     std::vector<Annotation> annotations,
                                                     bool followCard) const {
    if (pixels.isNull() || pointSize.isEmpty())
        return std::nullopt;
    CapturedImage result(pixels, pointSize);
    const std::optional<QByteArray> png = result.data("png");
    if (!png || png->isEmpty()) {
        DebugLog::log("card transform: the new base image could not be encoded as PNG");
        return std::nullopt;
    }
    // Starting from the payload the image already has carries over the fields not set below; a
    // capture without one starts from a default payload.
    EditablePayload payload = doc_.image().editable.value_or(EditablePayload{});
    payload.setFraming(doc_.framing.currentFramingState());
    payload.baseImagePNG = *png;
    payload.basePointWidth = pointSize.width();
    payload.basePointHeight = pointSize.height();
    payload.annotations = std::move(annotations);
    payload.counterStartNumbers = doc_.counterStartNumbers;
    payload.counterPositionOrder = doc_.counterPositionOrder;
    payload.isBlankCanvas = false;
    // The pixels before the card's background was removed no longer match the new base.
    payload.baseImageOriginalPNG.reset();
    // The turn and the mirrors pass true and drop the stored canvas size; the crop passes false
    // and leaves it as the payload has it.
    if (followCard) {
        payload.bgCanvasW = 0;
        payload.bgCanvasH = 0;
    }
    result.editable = std::move(payload);
    return result;
}

std::optional<QRect> CardTransforms::pixelCut(QRectF rect) const {
    const CapturedImage &image = doc_.image();
    const QImage &pixels = image.cgImage;
    // Pixels per point, taken from the width: 400 pixels over 200 points gives 2. A null image
    // gives 0 and is refused below.
    const double k = pixels.width() / std::max(image.pointSize.width(), 1.0);
    if (!rect.isValid() || !std::isfinite(rect.x()) || !std::isfinite(rect.y()) ||
        !std::isfinite(rect.width()) || !std::isfinite(rect.height()) || k <= 0)
        return std::nullopt;
    const QRectF scaled(rect.x() * k, rect.y() * k, rect.width() * k, rect.height() * k);
    // Rounds outwards, so a partly covered pixel is kept. With k = 2, x 10.3 and width 5.1 span
    // pixels 20.6 to 30.8 and become 20 to 31, 11 pixels wide; the intersection then trims what
    // lies outside the image.
    const QRect cut = scaled.toAlignedRect().intersected(pixels.rect());
    if (cut.isEmpty())
        return std::nullopt;
    return cut;
}

std::optional<CapturedImage> CardTransforms::croppedCapture(QRectF rect) const {
    const std::optional<QRect> pixelRect = pixelCut(rect);
    if (!pixelRect)
        return std::nullopt;
    const CapturedImage &image = doc_.image();
    const QImage &pixels = image.cgImage;
    const double k = pixels.width() / std::max(image.pointSize.width(), 1.0);
    const QRect cut = *pixelRect;
    // The point rectangle is worked out again from the whole pixels: the 11 pixels from 20 become
    // 5.5 points from x = 10. Using the asked-for rectangle would leave the annotations a fraction
    // of a pixel off.
    const QRectF points(cut.x() / k, cut.y() / k, cut.width() / k, cut.height() / k);
    std::vector<Annotation> annotations;
    annotations.reserve(doc_.annotations().size());
    for (const Annotation &a : doc_.annotations())
        annotations.push_back(AnnotationTransform::shiftAnnotation(a, -points.topLeft()));
    return capture(pixels.copy(cut), points.size(), std::move(annotations), false);
}

std::optional<CapturedImage> CardTransforms::transformedCapture(Orientation orientation) const {
    const CapturedImage &image = doc_.image();
    const Isometry iso{orientation, image.pointSize};
    QSizeF size = image.pointSize;
    if (iso.turns())
        size.transpose();
    std::vector<Annotation> annotations;
    annotations.reserve(doc_.annotations().size());
    for (const Annotation &a : doc_.annotations())
        annotations.push_back(moved(a, iso));
    return capture(transformedPixels(image.cgImage, orientation), size, std::move(annotations),
                   true);
}

void CardTransforms::applyCrop(QRectF rect) {
    // A drag up or to the left gives a negative width or height, which pixelCut would refuse as
    // invalid.
    rect = rect.normalized();
    // In video mode the still image is never cut, even when no video callback is installed.
    if (doc_.videoTime) {
        if (onVideoCrop)
            onVideoCrop(rect);
        return;
    }
    const std::optional<CapturedImage> cut = croppedCapture(rect);
    if (!cut) {
        toast(QString::fromUtf8("切り抜きに失敗しました"));
        return;
    }
    toast(QString::fromUtf8("切り抜きました"));
    hand(*cut);
}

void CardTransforms::transformCard(Orientation orientation) {
    const std::optional<CapturedImage> turned = transformedCapture(orientation);
    if (!turned) {
        toast(QString::fromUtf8("変換に失敗しました"));
        return;
    }
    hand(*turned);
}

void CardTransforms::toast(const QString &text) const {
    if (showToast)
        showToast(text);
    else
        Toast::show(text, 2.0);
}

void CardTransforms::hand(const CapturedImage &capture) const {
    if (onReplaceCapture)
        onReplaceCapture(capture);
    else
        DebugLog::log("card transform: no editor takes the new capture");
}

} // namespace pictavo
