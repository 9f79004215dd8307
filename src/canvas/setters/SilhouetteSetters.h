#pragma once

#include "document/Color.h"

#include <cstdint>

namespace pictavo {

class SelectionStyle;

// The silhouette of image objects: the subject (or the alpha shape) filled with one colour. Only
// selected image objects that carry a picture change; there is no default for the next
// annotation, so with nothing selected nothing changes.
namespace SilhouetteSetters {

void setSilhouetteEnabled(SelectionStyle &s, bool on);
// 0 the detected subject; any positive source means the alpha shape (1).
void setSilhouetteSource(SelectionStyle &s, std::int64_t source);
// One colour, replacing a gradient.
void setSilhouetteColor(SelectionStyle &s, const Color &color);

} // namespace SilhouetteSetters
} // namespace pictavo
