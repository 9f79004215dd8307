/*
 * Moves cut-out and restored pixels into image objects, and builds the captures that replace the
 * card. For an object, stillImageAt yields the starting pixels, findTarget locates the same
 * annotation again by identity and bytes, and the write functions edit a copy and store it with
 * one replaceAnnotation call. The card functions leave the document alone and return a capture
 * carrying the updated payload, or none on failure.
 */
#include "canvas/interaction/MattingEdits.h"

#include "canvas/state/CanvasDocument.h"

#include <QBuffer>
#include <QImageReader>
#include <cmath>

namespace pictavo::MattingEdits {

std::optional<QByteArray> stillImageAt(const CanvasDocument &doc, std::int64_t index) {
    const auto &list = doc.annotations();
    if (index < 0 || std::size_t(index) >= list.size())
        return std::nullopt;
    const Annotation &a = list[std::size_t(index)];
    if (a.tool != Tool::object || !a.videoObjectPath.isEmpty() || !a.imagePNG)
        return std::nullopt;
    return a.imagePNG;
}

bool unchangedAt(const CanvasDocument &doc, const MCPIdentity *box, std::size_t index,
                 const QByteArray &startPNG) {
    const auto &list = doc.annotations();
    // The bounds test must come first, since the later terms index the list. Identity is compared
    // by pointer, so an equal box at another address does not match.
    return index < list.size() && list[index].mcpIdentity.get() == box &&
           list[index].imagePNG == startPNG;
}

std::optional<std::size_t> findTarget(const CanvasDocument &doc, const MCPIdentity *box,
                                      std::size_t index, const QByteArray &startPNG) {
    // A match at the old index wins at once, even when copies elsewhere match too; only the scan
    // below treats two matches as ambiguous.
    if (unchangedAt(doc, box, index, startPNG))
        return index;
    const auto &list = doc.annotations();
    const auto holds = [&](std::size_t i) { return unchangedAt(doc, box, i, startPNG); };
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!holds(i))
            continue;
        if (found)
            return std::nullopt;
        found = i;
    }
    return found;
}

void writeCutOut(CanvasDocument &doc, std::size_t index, const QByteArray &source,
                 const QByteArray &result, const std::optional<QString> &model) {
    // The index must be in range, as one from findTarget is while the list is unchanged.
    Annotation a = doc.annotations()[index];
    // Only the first cut-out records its source, so after several in a row a restore still returns
    // to the earliest pixels.
    if (!a.imageOriginalPNG)
        a.imageOriginalPNG = source;
    a.imagePNG = result;
    if (model)
        a.mattingModel = model;
    a.imageBalanceCrop.reset();
    doc.replaceAnnotation(index, std::move(a));
}

bool writeRestore(CanvasDocument &doc, std::size_t index) {
    Annotation a = doc.annotations()[index];
    if (!a.imageOriginalPNG)
        return false;
    a.imagePNG = std::move(a.imageOriginalPNG);
    // A moved-from optional still counts as holding a value, so without this reset the annotation
    // would appear to have an original.
    a.imageOriginalPNG.reset();
    a.mattingModel.reset();
    a.imageBalanceCrop.reset();
    doc.replaceAnnotation(index, std::move(a));
    return true;
}

double upscaleFactor(double requested) {
    // Clamping would let a value that is not a number through, as its comparisons are false.
    // Infinity needs no such case and clamps to maxUpscale.
    if (std::isnan(requested))
        return 2.0;
    return std::clamp(requested, minUpscale, maxUpscale);
}

bool upscaleFits(const QByteArray &png, double factor) {
    QBuffer buffer;
    buffer.setData(png);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return false;
    const auto side = [factor](int s) { return std::llround(double(s) * factor); };
    // Sides are rounded as 64-bit values before the comparison. At factor 4 a side of 4096 gives
    // 16384 and fits, while 4097 gives 16388 and does not.
    return side(size.width()) <= maxUpscaledSide && side(size.height()) <= maxUpscaledSide;
}

std::optional<CapturedImage> cardCutOut(const QImage &pixels, QSizeF pointSize,
                                        EditablePayload payload, const QByteArray &startMark) {
    if (pixels.isNull() || pointSize.isEmpty())
        return std::nullopt;
    CapturedImage capture(pixels, pointSize, std::nullopt, std::nullopt, false);
    const std::optional<QByteArray> png = capture.data("png");
    if (!png || png->isEmpty())
        return std::nullopt;
    // An empty original counts as missing. A real one is kept, so repeated cut-outs still lead
    // back to the first pixels.
    if (!payload.baseImageOriginalPNG || payload.baseImageOriginalPNG->isEmpty())
        payload.baseImageOriginalPNG = startMark;
    payload.baseImagePNG = *png;
    payload.basePointWidth = pointSize.width();
    payload.basePointHeight = pointSize.height();
    payload.isBlankCanvas = false;
    capture.editable = std::move(payload);
    return capture;
}

std::optional<CapturedImage> cardRestore(const QByteArray &original, EditablePayload payload) {
    std::optional<CapturedImage> capture = CapturedImage::fromPNGData(original);
    if (!capture || capture->cgImage.isNull())
        return std::nullopt;
    // The given bytes become the base as they are, without encoding the decoded picture again.
    payload.baseImagePNG = original;
    payload.baseImageOriginalPNG.reset();
    payload.basePointWidth = capture->pointSize.width();
    payload.basePointHeight = capture->pointSize.height();
    payload.isBlankCanvas = false;
    capture->sourceURL.reset();
    capture->isBlankCanvas = false;
    capture->editable = std::move(payload);
    return capture;
}

} // namespace pictavo::MattingEdits
