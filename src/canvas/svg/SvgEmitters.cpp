/*
 * Picks the emitter family for an annotation by its tool and passes on just the context that
 * family takes: lines get the list position and the document, text the document and the backdrop
 * source.
 */
#include "canvas/svg/SvgEmitters.h"

#include "document/Annotation.h"

namespace pictavo::SvgEmitters {

SvgElements elements(SVGDoc &doc, const Annotation &a, std::int64_t index,
                     const CanvasDocument &document, BelowSource *below) {
    // Tested before the switch, so the shape tools need no cases of their own.
    if (ToolInfo::isShape(a.tool))
        return shapeElements(doc, a);
    switch (a.tool) {
    case Tool::arrow:
    case Tool::line:
    case Tool::leader:
    case Tool::curve:
        return lineElements(doc, a, index, document);
    case Tool::pencil:
        return pencilElements(doc, a);
    case Tool::counter:
        return counterElements(doc, a);
    case Tool::callout:
        return calloutElements(doc, a);
    case Tool::text:
        return textElements(doc, a, document, below);
    case Tool::highlight:
        return highlightElements(doc, a);
    default:
        return std::nullopt; // no vector form yet: the export writes a raster patch
    }
}

} // namespace pictavo::SvgEmitters
