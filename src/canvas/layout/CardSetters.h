#pragma once

#include "canvas/layout/CardPlacement.h"
#include "document/Color.h"
#include "document/GradientStop.h"
#include "document/MeshSpec.h"
#include "document/payload/FrameStyle.h"

#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>
#include <vector>

namespace pictavo {

struct CanvasFraming;
struct HalftoneSpec;

// The card's framing setters: padding, opacity, depth, background fills, ratio and size mode,
// outlines, frames and halftone. Each changes only framing fields and answers what the canvas
// has to do afterwards; none records undo, ends text entry or drops a render cache (the canvas
// does both). A non-finite number never reaches a field: padding takes 0, every other field
// keeps its value.
namespace CardSetters {

// Padding at least 0 (negative and not-a-number give 0); an automatic canvas follows it again.
CardRefresh setBgPadding(CanvasFraming &f, double padding);
// Card opacity within 0...1.
CardRefresh setBgOpacity(CanvasFraming &f, double opacity);
// Device or card edge thickness, at least 0.
CardRefresh setBgDepth(CanvasFraming &f, double depth);

// --- Background fills
CardRefresh setBgColor(CanvasFraming &f, const Color &color);
// A saved linear gradient by number; its own stops and a custom mesh are dropped.
CardRefresh setBgLinearGradient(CanvasFraming &f, std::int64_t index);
// A linear gradient given by its own stops (the gradient number becomes customGradient).
CardRefresh setBgLinearGradientStops(CanvasFraming &f, std::vector<GradientStop> stops);
// A saved mesh gradient by number; a custom mesh is dropped.
CardRefresh setBgGradient(CanvasFraming &f, std::int64_t index);
// A custom mesh makes the background a mesh gradient; none clears the custom mesh only.
CardRefresh setBgMesh(CanvasFraming &f, std::optional<MeshSpec> mesh);

// The gradient number that marks a gradient given by its own stops.
inline constexpr std::int64_t customGradient = 1000000;

// --- Size, ratio and balance. `layoutCanvas` is the canvas the current layout gives.
// Ratio at least 0. An automatic canvas drops a frozen size; a fixed one with a ratio keeps its
// width and takes the height width / ratio (at least 1); ratio 0 keeps a fixed size.
CardRefresh setBgRatio(CanvasFraming &f, double ratio, QSizeF layoutCanvas);
// Fixed or automatic size: automatic drops the size, fixed freezes the current one when none is
// stored.
CardRefresh setBgSizeMode(CanvasFraming &f, bool fixed, QSizeF layoutCanvas);
// A fixed canvas with the given sides (each at least 1; a side not given keeps the stored size,
// else the layout's). With a card ratio a given width decides the height (width / ratio) and a
// height alone decides the width (height x ratio), rounded and at least 1. A non-finite side
// changes nothing.
CardRefresh setBgFixedSize(CanvasFraming &f, std::optional<double> width,
                           std::optional<double> height, QSizeF layoutCanvas);
// In fixed-size mode and outside video, shrinks the card scale (never below 0.1, never up) so
// that `content` (document points) fits the canvas with the outline, the shadow room and 64
// points of margin on every side.
CardRefresh bumpSizeIfTight(CanvasFraming &f, const QRectF &content, QSizeF layoutCanvas,
                            bool videoShown);
// Ends the crop's size freeze. A fixed-size canvas keeps the size it had: the freeze was that
// size all along.
CardRefresh commitCrop(CanvasFraming &f);
// Auto balance on or off; an automatic canvas follows the new content (the canvas drops its
// balance caches).
CardRefresh setBgAutoBalance(CanvasFraming &f, bool on);

// --- Outlines (1 or 2): the same rules for both, each on its own fields.
enum class Outline { first, second };
// Width at least 0; an automatic canvas follows it (the caller then bumps a tight fixed size).
CardRefresh setBgInsetWidth(CanvasFraming &f, Outline which, double width);
// A colour makes the outline solid (a width under 0.5 becomes 12); none makes it automatic and
// keeps the width. Either way its gradient is dropped.
CardRefresh setBgInsetColor(CanvasFraming &f, Outline which, const std::optional<Color> &color);
CardRefresh setBgInsetGradientStops(CanvasFraming &f, Outline which,
                                    std::vector<GradientStop> stops);
CardRefresh setBgInsetMesh(CanvasFraming &f, Outline which, std::int64_t index);
// A custom mesh makes the outline a mesh; none clears the custom mesh only.
CardRefresh setBgInsetMeshSpec(CanvasFraming &f, Outline which, std::optional<MeshSpec> mesh);
// The blur of the outline's picture fill, at least 0 (the canvas re-renders its pictures).
CardRefresh setBgInsetBlur(CanvasFraming &f, Outline which, double blur);

// --- Frames and halftone
// A window or device frame; an automatic canvas follows the new card.
CardRefresh setBgFrame(CanvasFraming &f, FrameStyle style);
CardRefresh setBgIpadLandscape(CanvasFraming &f, bool landscape);
// Applies `mutate` to the card's halftone; a number it leaves non-finite keeps its old value.
CardRefresh setBgHalftone(CanvasFraming &f, const std::function<void(HalftoneSpec &)> &mutate);

} // namespace CardSetters
} // namespace pictavo
