/*
 * Computes new crop slider positions from a drag as a pure step on a copy, then hands the
 * percentages to the canvas as fractions.
 */
#include "editor/framing/LinkedCrop.h"

#include "canvas/CanvasView.h"

#include <algorithm>
#include <cmath>

namespace pictavo::LinkedCrop {

Sliders step(Sliders s, Edge edge, double value, const CanvasFraming &stored, bool linkTB,
             bool linkLR) {
    if (!std::isfinite(value))
        return s;
    double *moved = nullptr, *partner = nullptr;
    double storedCrop = 0;
    bool linked = false;
    switch (edge) {
    case Edge::top:
        moved = &s.top, partner = &s.bottom, storedCrop = stored.bgCropTop, linked = linkTB;
        break;
    case Edge::bottom:
        moved = &s.bottom, partner = &s.top, storedCrop = stored.bgCropBottom, linked = linkTB;
        break;
    case Edge::left:
        moved = &s.left, partner = &s.right, storedCrop = stored.bgCropLeft, linked = linkLR;
        break;
    case Edge::right:
        moved = &s.right, partner = &s.left, storedCrop = stored.bgCropRight, linked = linkLR;
        break;
    }
    *moved = value;
    // With a stored top crop of 0.10 and the bottom slider at 20, dragging the top to 15 puts the
    // bottom at 20 + 15 - 10 = 25. The shift is measured from the stored crop, so each step has to
    // reach the canvas before the next one, or the same distance is added again.
    if (linked)
        *partner = std::clamp(*partner + value - 100 * storedCrop, 0.0, 90.0);
    return s;
}

void apply(CanvasView &canvas, const Sliders &s) {
    canvas.setBgCrop(s.top / 100, s.bottom / 100, s.left / 100, s.right / 100);
}

} // namespace pictavo::LinkedCrop
