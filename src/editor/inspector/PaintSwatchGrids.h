#pragma once

namespace pictavo {

class AnnotationInspector;

// The mesh-art and image swatch grids of the four paint editors (fill, stroke, outline and
// second outline): one swatch per mesh of the library, rows of five; one per picture source (the
// screenshot itself second, unless the capture is a blank canvas), three per row. A swatch
// carries its tag, so the object values can ring the one in use; a click paints the selection
// (or the next annotation) with it.
namespace PaintSwatchGrids {

// Empties and refills the grids the inspector registered as "<paint>ArtGrid" and
// "<paint>ImageGrid".
void rebuild(AnnotationInspector &in);

} // namespace PaintSwatchGrids
} // namespace pictavo
