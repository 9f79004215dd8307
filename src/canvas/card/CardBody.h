#pragma once

class QPainter;

namespace pictavo {

struct BGLayout;
class CanvasDocument;
struct CanvasViewState;
class CardImages;
class ShadowCache;

// Paints the framed screenshot as a flat card in canvas coordinates: the card's drop and inner
// shadows, the two outline rings, the screenshot, and the window or device chrome when a frame
// style is chosen. Card shadows go through the object shadows' renderer and a cache keyed by
// card size, specs, pixel scale and silhouette; `bgShadowsOn` off or `drawShadow` false draws
// none.
namespace CardBody {

struct Context {
    const CanvasDocument &doc;
    const CanvasViewState &view;
    const BGLayout &layout;
    CardImages &images;
    ShadowCache &shadows;
    bool isExporting = false;
    bool videoBaseGap = false;
    // The least pixels per point the card's shadows are built at. A drawing seen by a person
    // keeps 1; a backdrop drawn only to be measured builds them at its own density down to 0.25:
    // a shadow's blur leaves nothing finer to sample there.
    double shadowScaleFloor = 1;
};

void drawCardBody(QPainter &p, const Context &c, bool drawShadow);
// Whether drawCardBody draws the picture alone, by one image draw along the card's axes (over
// the checker of a blank video base): no frame, background, ring, shadow or clip path.
bool drawsPlainPicture(const CanvasDocument &doc);

} // namespace CardBody
} // namespace pictavo
