#include "editor/document/DocumentOpening.h"

namespace pictavo {

DocumentOpening DocumentOpening::choose(const CapturedImage &capture) {
    if (capture.editable) {
        if (std::optional<CapturedImage> decoded =
                CapturedImage::fromPNGData(capture.editable->baseImagePNG)) {
            DocumentOpening o{std::move(*decoded), capture.editable, false};
            // The base PNG's own embedded document (if any) is not this document.
            o.base.editable.reset();
            o.base.sourceURL = capture.sourceURL;
            o.isBlankCanvas = capture.isBlankCanvas || o.payload->isBlankCanvas;
            o.base.isBlankCanvas = o.isBlankCanvas;
            return o;
        }
    }
    DocumentOpening o{capture, std::nullopt, capture.isBlankCanvas};
    // An undecodable document goes with its base: nothing of it is restored later either.
    o.base.editable.reset();
    return o;
}

} // namespace pictavo
