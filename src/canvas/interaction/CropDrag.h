#pragma once

#include "canvas/interaction/DragMode.h"

#include <QPointF>
#include <array>
#include <optional>

namespace pictavo {

class CanvasDocument;
struct CanvasFraming;
struct CropTarget;
struct PointerEvent;

// The crop mode's handles: the press that grabs one, and each drag step. The card's crop is four
// margins of the full card, applied live; an image object keeps its full image and shows the
// part its crop names, its box shrinking to that part so that the image itself stays in place.
// Opposite edges always keep 5 % of the full frame between them.
namespace CropDrag {

// Sets the card's crop margins, each kept within 0...0.9, and freezes the canvas size the first
// time so that the canvas does not jump while the card shrinks. A non-finite margin is refused.
void setBgCrop(CanvasDocument &doc, double top, double bottom, double left, double right);

// The card margins [top, bottom, left, right] after dragging `handle` to `p` (view coordinates).
std::array<double, 4> cardMargins(const std::vector<double> &start, int handle, const QRectF &full,
                                  QPointF p);
// The object's kept part [x, y, w, h] after dragging `handle` to `p` (document points).
std::array<double, 4> objectPart(const std::vector<double> &start, int handle, const QRectF &full,
                                 QPointF p);

// The press in crop mode: the crop drag that a handle within 12 screen points starts (one undo
// step recorded), or none (the target gone, or no handle there).
std::optional<drag::Crop> press(CanvasDocument &doc, const CropTarget &target,
                                const PointerEvent &e, double magnification);
// One drag step. The card's visible part keeps its place on the canvas; an object gets its new
// crop and box and the selection observers run.
void step(CanvasDocument &doc, const CropTarget &target, const drag::Crop &m,
          const PointerEvent &e);

} // namespace CropDrag
} // namespace pictavo
