#include "canvas/state/EditablePayloadBuilder.h"

#include "canvas/state/CanvasDocument.h"

namespace pictavo::EditablePayloadBuilder {

EditablePayload build(const CanvasDocument &doc) {
    const CapturedImage &image = doc.image();
    EditablePayload p;
    p.version = 1;
    p.baseImagePNG = image.data("png").value_or(QByteArray());
    p.basePointWidth = image.pointSize.width();
    p.basePointHeight = image.pointSize.height();
    p.annotations = doc.annotations();
    p.setFraming(doc.framing.currentFramingState());
    if (p.bgCornerStyle == 1)
        p.bgCornerStyle.reset();
    if (p.bgHalftone && !p.bgHalftone->on)
        p.bgHalftone.reset();
    // Always written, empty or not: a reader can tell "no shadows" from an older file.
    if (!p.bgShadowSpecs)
        p.bgShadowSpecs.emplace();
    p.draft = false;
    p.isBlankCanvas = image.isBlankCanvas;
    // The pixels from before the card's background was removed travel with the capture.
    p.baseImageOriginalPNG =
        image.editable ? image.editable->baseImageOriginalPNG : std::optional<QByteArray>();
    p.counterStartNumbers = doc.counterStartNumbers;
    p.counterPositionOrder = doc.counterPositionOrder;
    return p;
}

} // namespace pictavo::EditablePayloadBuilder
