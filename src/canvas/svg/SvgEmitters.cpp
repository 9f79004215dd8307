#include "canvas/svg/SvgEmitters.h"

#include "document/Annotation.h"

namespace pictavo::SvgEmitters {

SvgElements elements(SVGDoc &, const Annotation &a, std::int64_t, const CanvasDocument &) {
    switch (a.tool) {
    default:
        return std::nullopt; // no vector form yet: the export writes a raster patch
    }
}

} // namespace pictavo::SvgEmitters
