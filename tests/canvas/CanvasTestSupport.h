#pragma once

#include "document/payload/CanvasFraming.h"

namespace pictavo::test {

// A framing without any framing of its own: no padding, shadow, corner or background. A canvas
// starts with padding and a shadow; tests switch on only what they look at.
inline CanvasFraming bareFraming() {
    CanvasFraming f;
    f.bgPadding = 0;
    f.bgCorner = 0;
    f.bgShadowSpecs.clear();
    return f;
}

} // namespace pictavo::test
