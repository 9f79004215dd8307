/*
 * Replaces an object's picture and payload by editing a copy of the annotation and writing it back
 * in one replacement, once the index has been checked and the undo step recorded.
 */
#include "canvas/interaction/SmartObjectUpdate.h"

#include "canvas/card/FramedObject.h"
#include "canvas/state/CanvasDocument.h"
#include "document/payload/FrameStyle.h"

#include <QImage>

namespace pictavo {

bool updateSmartObject(CanvasDocument &doc, std::int64_t index, const QByteArray &flatPNG,
                       const QByteArray &payload) {
    if (index < 0 || std::size_t(index) >= doc.annotations().size())
        return false;
    doc.recordUndo();
    Annotation a = doc.annotations()[std::size_t(index)];
    a.imagePNG = flatPNG;
    a.smartPayload = payload;
    a.imageBalanceCrop.reset();
    const auto style = FrameStyleInfo::fromRaw(a.objectFrame);
    // A raw value of zero, one that matches no style, or the style none leaves the flat picture in
    // place as set above.
    if (a.objectFrame != 0 && style && *style != FrameStyle::none) {
        const QImage image = QImage::fromData(flatPNG);
        if (!image.isNull()) {
            if (const auto framed =
                    FramedObject::renderFramedObjectPNG(image, *style, a.objectFrameColor)) {
                a.objectFrameOriginalPNG = flatPNG;
                a.imagePNG = *framed;
            }
        }
    }
    doc.replaceAnnotation(std::size_t(index), std::move(a));
    // Comes after the replacement because it finds the annotation in the document by its index and
    // has to fit the new picture.
    FramedObject::fitObjectRectToImageAspect(doc, index);
    return true;
}

} // namespace pictavo
