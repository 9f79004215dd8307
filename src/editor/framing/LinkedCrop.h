#pragma once

namespace pictavo {

class CanvasView;
struct CanvasFraming;

// The crop sliders of the framing inspector, in percent (0...90), and how a linked pair moves:
// the partner of a moved edge moves by the same amount, so linked edges keep their difference.
namespace LinkedCrop {

enum class Edge { top, bottom, left, right };

struct Sliders {
    double top = 0, bottom = 0, left = 0, right = 0;
    bool operator==(const Sliders &) const = default;
};

// The sliders after `edge` was dragged to `value`: the edge takes the value and, when its pair
// is linked (top/bottom by `linkTB`, left/right by `linkLR`), the partner moves by the value less
// the stored crop of the moved edge, kept within 0...90. A non-finite value changes nothing.
Sliders step(Sliders sliders, Edge edge, double value, const CanvasFraming &stored, bool linkTB,
             bool linkLR);

// The four sliders onto the canvas crop (each percent / 100, kept within 0...0.9, the canvas size
// frozen while the drag lasts).
void apply(CanvasView &canvas, const Sliders &sliders);

} // namespace LinkedCrop
} // namespace pictavo
