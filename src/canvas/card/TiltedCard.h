#pragma once

#include "canvas/card/DeviceFaces.h"
#include "canvas/card/device3d/MockupCompositing.h"
#include "document/ShadowSpec.h"

#include <QImage>
#include <functional>
#include <optional>
#include <string>

class QPainter;

namespace pictavo {

struct BGLayout;
class CanvasDocument;
struct CanvasViewState;
struct CanvasFraming;

// The card drawn in perspective: a device frame or a card tilted in depth. The flat body is
// rendered offscreen (kept for device styles while only the tilt changes), warped onto the front
// face and given a side slab of the body's thickness; the device's solid parts follow as
// projected faces, all painted back to front into one image that casts a single drop shadow.
namespace TiltedCard {

// The offscreen body of the last device-style drawing and the signature it was rendered for.
struct BodyCache {
    std::string signature;
    QImage body;
};

struct Context {
    const CanvasDocument &doc;
    const CanvasViewState &view;
    const BGLayout &layout;
    // Draws the flat card body in canvas points; `drawShadow` false for the offscreen body.
    std::function<void(QPainter &, bool drawShadow)> drawBody;
    std::optional<BodyCache> &cache;
    bool isExporting = false;
    double backingScale = 0;  // device pixels per view pixel; 0 when there is no window
    double magnification = 1; // view pixels per canvas point
    bool videoBaseGap = false;
    // The model-rendered mock-up of device frames: the canvas's last render and the card's
    // effective image (both empty: the projected faces draw every device).
    std::optional<MockupCompositing::Cache> *mockupCache = nullptr;
    std::function<QImage()> effectiveImage = {};
};

// Whether the card takes this path: a device frame, or a yaw or pitch beyond 0.0001.
bool wanted(const CanvasFraming &f);

// The offscreen scale: the backing scale when exporting, else the zoom on screen kept between
// 0.6 and the backing scale. Without a window the backing scale is 2.
double offscreenScale(bool isExporting, double backingScale, double magnification);

// The key of everything that shapes the offscreen body of a device card (the tilt excluded).
std::string bodySignature(const CanvasDocument &doc, const CanvasViewState &view,
                          const BGLayout &layout, double ppp);

// Draws the card in perspective; false when nothing was drawn and the caller is to draw the flat
// card instead (a card of a point or less, a pose that is not finite, a failed body render or
// warp).
bool draw3DCard(QPainter &p, const Context &c);

// The first shadow layer that shows, for the one shadow of a composed tilted card or mock-up;
// none with the card's shadows switched off.
std::optional<ShadowSpec> compositionShadow(const CanvasFraming &f);
// The pixels per point that shadow is built at for a composition rendered at `ppp`: below `ppp`
// for a wide blur, which leaves no detail finer than a fraction of its width.
double compositionShadowScale(const CanvasFraming &f, double ppp);
// Draws `composed` (rendered at `ppp` pixels per point) into `target` under that shadow. A wide
// shadow is built from a reduced copy: `renderReduced`, when given, paints that copy afresh at
// the reduced pixels per point (a small raster) over `shadowArea` (`target` when empty) instead
// of shrinking `composed`.
using ReducedRender = std::function<std::optional<QImage>(double ppp)>;
void drawComposition(QPainter &p, const QImage &composed, const CanvasFraming &f,
                     const QRectF &target, double ppp, const ReducedRender &renderReduced = {},
                     const QRectF &shadowArea = {});

// Joins the front and back outlines of the card body into one band: their convex hull, filled
// and stroked at width 1 in `colour`. Fewer than three hull points paint nothing.
void fillSlabSide(QPainter &p, const std::vector<QPointF> &front, const std::vector<QPointF> &back,
                  const Color &colour);

} // namespace TiltedCard
} // namespace pictavo
