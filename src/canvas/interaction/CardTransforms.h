#pragma once

#include "document/payload/CapturedImage.h"

#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

namespace pictavo {

class CanvasDocument;

// The crop tool's cut and the card's quarter turn and mirrors. Each builds a new capture that
// carries the document (framing, counters, annotations) and hands it to the editor, which keeps
// the capture-level undo; the canvas itself does not change.
//
// Annotations follow the pixels: a cut shifts them by the cut's origin, a turn or a mirror moves
// and turns them with the image, so every mark stays on what it marked.
class CardTransforms {
public:
    // The EXIF orientations of the three card commands.
    enum class Orientation { turnClockwise = 6, mirrorHorizontal = 2, mirrorVertical = 4 };

    explicit CardTransforms(const CanvasDocument &document) : doc_(document) {}

    // The capture cut to `rect` (document points), the rectangle first cut to the image and to
    // whole pixels so that pixels and point size agree. None when nothing of the image is left or
    // the new base image cannot be encoded.
    std::optional<CapturedImage> croppedCapture(QRectF rect) const;
    // The whole-pixel part of the image a cut to `rect` keeps; none when the rectangle is empty,
    // not finite or misses the image.
    std::optional<QRect> pixelCut(QRectF rect) const;
    // The capture turned or mirrored; none when the new base image cannot be encoded.
    std::optional<CapturedImage> transformedCapture(Orientation orientation) const;

    // The crop tool's release: in video mode the rectangle goes to the video crop; otherwise the
    // cut capture replaces the document's, with a toast either way.
    void applyCrop(QRectF rect);
    // The card's turn or mirror replaces the capture, or shows the failure toast.
    void transformCard(Orientation orientation);

    // --- Callbacks (installed by the editor)
    std::function<void(const CapturedImage &)> onReplaceCapture;
    std::function<void(const QRectF &)> onVideoCrop;
    // Shows a toast (a source text); Toast::show when empty.
    std::function<void(const QString &)> showToast;

private:
    void toast(const QString &text) const;
    void hand(const CapturedImage &capture) const;
    // The capture of `pixels` at `pointSize` with the document's payload and `annotations`.
    std::optional<CapturedImage> capture(const QImage &pixels, QSizeF pointSize,
                                         std::vector<Annotation> annotations,
                                         bool followCard) const;

    const CanvasDocument &doc_;
};

} // namespace pictavo
