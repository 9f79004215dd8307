#pragma once

#include <QImage>
#include <functional>
#include <optional>

namespace pictavo {

class AnnotationInspector;
class CanvasView;
class SelectionStyle;

// The mesh-art and picture swatch grids of the four paint editors (fill, stroke, outline and
// second outline): one swatch per mesh of the library in rows of five, then the cell that opens
// the mesh editor on a new mesh of that paint; one swatch per picture source (the screenshot itself second, unless the capture is a blank canvas)
// and the cell that adds a picture, three to a row. A swatch carries its tag, so the object
// values can ring the one in use; a click paints the selection (or the next annotation) with it.
namespace PaintSwatchGrids {

enum class Paint { fill, stroke, outline, outline2 };

// What the panel that keeps the meshes and pictures lends the grids; an empty hook leaves its
// cell out (or, for the thumbnail, renders the screenshot here).
struct Hooks {
    std::function<void(Paint)> createMesh;
    // Deletes a saved mesh (after asking); each mesh swatch then carries a delete badge.
    std::function<void(long long index)> deleteMesh;
    // Adds a picture the user chooses; its tag, or none when nothing was added.
    std::function<std::optional<long long>()> addPicture;
    std::function<QImage(CanvasView &)> screenshotThumb;
};

// Empties and refills the grids the inspector registered as "<paint>ArtGrid" and
// "<paint>ImageGrid", with the hooks the inspector holds.
void rebuild(AnnotationInspector &in);
void rebuildArt(AnnotationInspector &in);
void rebuildPictures(AnnotationInspector &in);

// One pick of a paint: one undo step on the selection (a stroke switched on with its fill
// included), dropped when nothing changed; with nothing selected the next annotation's style
// changes, with no history.
void pick(CanvasView &c, const std::function<void(SelectionStyle &)> &change);

} // namespace PaintSwatchGrids
} // namespace pictavo
