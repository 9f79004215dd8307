#pragma once

#include <QRectF>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

class QPainter;

namespace pictavo {

struct Annotation;
class BelowSource;
class CanvasDocument;
class FillRasterCache;
class TextRasterCache;

// The tool families whose bodies have a painter of their own, and the drawing still to come.
enum class PaintFamily {
    lines, // arrow, line, leader, curve
    pencil,
    shapes, // rect, ellipse, triangle, star, polygon, heart
    highlight,
    blur, // blur and mosaic
    counter,
    callout,
    text,
    magnifier,
    icons, // icon objects from the cursor, Lucide, emoji and symbol sets
    spotlightVeil,
    card3D, // drawn flat until the 3D card lands
};

const char *paintFamilyName(PaintFamily family);

// One call of a body painter: the annotation in document coordinates (the painter's transform
// is already in place), the caller's draw rectangle, its index in the document (none for a
// preview or swatch) and the alpha to paint at.
struct PaintCall {
    QPainter &painter;
    const Annotation &annotation;
    QRectF rect;
    std::optional<std::int64_t> index;
    double alpha = 1;
    const CanvasDocument &document;
    // The canvas's text raster cache; none draws texts directly.
    TextRasterCache *textCache = nullptr;
    // What lies below the annotation and the image paint sources; none (a swatch, a probe)
    // leaves blur boxes and magnifiers without content.
    BelowSource *below = nullptr;
    // Drawn into the halftone stylize image: what stays sharp over the screen is left out.
    bool halftoneStylizing = false;
    // The canvas's kept fill and stroke pixels, for operations drawn under a clip of whole
    // pixels only; none draws them directly.
    FillRasterCache *fills = nullptr;
};

using BodyPainter = std::function<void(const PaintCall &)>;
namespace SpotlightVeil {
struct Scope;
}

// The spotlight veil over `rect` (canvas coordinates, before the document transform), holed by
// the spotlights the scope lets through.
using VeilPainter = std::function<void(QPainter &, const QRectF &rect, const CanvasDocument &,
                                       const SpotlightVeil::Scope &)>;

// The painters a renderer dispatches to. A family without a painter is skipped: nothing is
// drawn for it, and the first skip of each family in a process writes one diagnostic line.
struct PainterSet {
    std::map<PaintFamily, BodyPainter> bodies;
    VeilPainter spotlightVeil;

    // The painters built so far.
    static PainterSet builtIn();
};

// Writes "canvas: no painter for <family> yet; skipped" to the diagnostic log, once per family
// and process.
void noteSkippedFamily(PaintFamily family);

} // namespace pictavo
