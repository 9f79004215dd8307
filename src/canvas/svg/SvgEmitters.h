#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

struct Annotation;
class BelowSource;
class CanvasDocument;
class SVGDoc;

// The vector forms of the tool families, in document coordinates. Each returns the element
// texts, an empty list when there is nothing to draw, or nothing when the annotation's style
// has no faithful vector form (the export then writes a raster patch). Definitions they need
// (gradients, masks, clip paths, filters) go into the document.
using SvgElements = std::optional<std::vector<std::string>>;

namespace SvgEmitters {

// The emitter for the annotation's tool, or nothing for tools without one. `index` is the
// annotation's place in `document` (lines jump earlier lines); auto-contrast text measures
// the backdrop through `below`, the exporting renderer's.
SvgElements elements(SVGDoc &doc, const Annotation &a, std::int64_t index,
                     const CanvasDocument &document, BelowSource *below);

// The families, each as its own writer.
SvgElements shapeElements(SVGDoc &doc, const Annotation &a);
SvgElements highlightElements(SVGDoc &doc, const Annotation &a);
SvgElements lineElements(SVGDoc &doc, const Annotation &a, std::int64_t index,
                         const CanvasDocument &document);
SvgElements pencilElements(SVGDoc &doc, const Annotation &a);
SvgElements counterElements(SVGDoc &doc, const Annotation &a);
SvgElements calloutElements(SVGDoc &doc, const Annotation &a);
SvgElements textElements(SVGDoc &doc, const Annotation &a, const CanvasDocument &document,
                         BelowSource *below);

} // namespace SvgEmitters
} // namespace pictavo
