#pragma once

namespace pictavo {

class AnnotationInspector;

namespace ObjectHalftoneRows {

// The on switch: the halftone look on or off (the next annotation's style with nothing
// selected), the body unfolded or folded with animation, and when on the inspector scrolled to
// its bottom so that the unfolded rows come into sight.
void htOnToggled(AnnotationInspector &in, bool on);

} // namespace ObjectHalftoneRows
} // namespace pictavo
