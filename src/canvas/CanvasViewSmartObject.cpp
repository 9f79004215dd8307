/*
 * Hands a smart object's new picture and payload to the document-level update, and only when that
 * reports success drops the cached image for those bytes, redraws and notifies the style listener.
 */
#include "canvas/CanvasView.h"

#include "canvas/interaction/SmartObjectUpdate.h"
#include "canvas/setters/SelectionStyle.h"

namespace pictavo {

void CanvasView::updateSmartObject(std::int64_t index, const QByteArray &flatPNG,
                                   const QByteArray &payload) {
    if (!pictavo::updateSmartObject(document_, index, flatPNG, payload))
        return;
    caches_.annoImages.remove(flatPNG);
    refresh();
    if (styles_->onStyleLiveUpdate)
        styles_->onStyleLiveUpdate();
}

} // namespace pictavo
