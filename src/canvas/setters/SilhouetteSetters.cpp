/*
 * Changes the silhouette fields of image objects; the three setters share one guard and filter,
 * and each supplies just its own field change.
 */
#include "canvas/setters/SilhouetteSetters.h"

#include "canvas/setters/SelectionStyle.h"

namespace pictavo::SilhouetteSetters {

namespace {

// A picture in either field counts, so an object holding only `objectFrameOriginalPNG` changes
// too.
void onImageObjects(SelectionStyle &s, const std::function<void(Annotation &)> &change) {
    if (s.nothingSelected())
        return;
    s.apply(true, [&](Annotation &a) {
        if (a.tool == Tool::object && (a.imagePNG || a.objectFrameOriginalPNG))
            change(a);
    });
}

} // namespace

void setSilhouetteEnabled(SelectionStyle &s, bool on) {
    onImageObjects(s, [on](Annotation &a) { a.silhouetteEnabled = on; });
}

void setSilhouetteSource(SelectionStyle &s, std::int64_t source) {
    // Negative values give 0: -1 becomes 0, 5 becomes 1.
    onImageObjects(s, [source](Annotation &a) { a.silhouetteSource = source > 0 ? 1 : 0; });
}

void setSilhouetteColor(SelectionStyle &s, const Color &color) {
    onImageObjects(s, [color](Annotation &a) {
        a.silhouetteColor = color;
        a.silhouetteGradientStops.clear();
    });
}

} // namespace pictavo::SilhouetteSetters
