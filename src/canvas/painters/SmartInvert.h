#pragma once

#include "document/Color.h"

#include <QImage>
#include <QRectF>
#include <cstdint>
#include <optional>

class QPainter;
class QPainterPath;

namespace pictavo {

struct Annotation;
struct SmartInvert;
class BelowSource;
class CanvasDocument;

// Smart invert keeps an annotation readable where it crosses parts of the document that look
// like it: what lies below is rendered, the regions whose colour is close to the annotation's
// colour become a soft mask, and the annotation is repainted there in an inverted colour (in
// automatic mode over its normal paint, in the always mode everywhere). The shape painter's
// fills and strokes and the text painter's glyphs and outline rings use it.
namespace SmartInvertPainter {

enum class Role { fill, stroke };

// Whether the annotation's fill or stroke (text glyphs are the stroke) takes the smart-invert
// route: on, drawn in the document (an index), not inside a backdrop render, within the scope,
// a tool that has that role, and a solid paint.
bool smartInvertActive(const Annotation &a, Role role, std::optional<std::int64_t> index,
                       const CanvasDocument &document);
// Whether a text's outline rings take it: on, an index, not baking, scope not fill-only, and a
// first ring wider than 0.05.
bool smartInvertRingsActive(const Annotation &a, std::optional<std::int64_t> index,
                            const CanvasDocument &document);

// OKLab of linear-light sRGB, in 32-bit floats with the published coefficients.
struct Lab {
    float L, a, b;
};
Lab oklab(float r, float g, float b);

// The OKLab distance below which a backdrop colour counts as the annotation's colour:
// P × 0.17 + 0.002 with P = (min(sensitivity, 300) / 100)^1.4, and 0.002 for a sensitivity of
// 0 or less.
double matchThreshold(double sensitivity);
// How strongly a backdrop colour at OKLab distance `distance` matches: 1 nearer than
// `threshold`, falling smoothly (smoothstep) to 0 at threshold + 0.012.
double matchWeight(double distance, double threshold);

// The mask of the backdrop pixels that resemble `normalColor`: `below` median-smoothed, matched
// in OKLab, small regions dropped, gaps closed, softened and steepened. White with its coverage
// as alpha where the backdrop matches (with invert style 3 black over light backdrop), clear
// elsewhere; the size of `below` in pixels. avgBgL is the mean linear luminance of the matched
// region (0.5 without one). `ppp` is backdrop pixels per point; `fontSize` (points) scales the
// cleanup. Nothing for an empty backdrop.
struct Mask {
    QImage mask; // ARGB32_Premultiplied
    double avgBgL = 0.5;
};
std::optional<Mask> smartInvertMask(const QImage &below, const Color &normalColor,
                                    const SmartInvert &settings, double ppp, double fontSize);

// The colour with its luminance Y moved to 1 − Y: greys flip to their mirror grey, saturated
// colours keep their hue. Alpha unchanged.
Color smartInvertLuminanceFlip(const Color &c);

// Backdrop pixels per point: the primary screen's device pixel ratio (at least 1), 2 without a
// screen.
double backingScale();

// What lies below annotation `index` over `region` (the host's own drawing coordinates) at
// `ppp`, as `below` (the running renderer's) renders it: the background, the base image and the
// annotations from the card layer up to the host (no blur boxes or magnifiers), in the host's
// unrotated frame when it is turned or flipped but not tilted. The document's
// smartInvertBaking is set for the render only, so nothing in it takes the smart-invert route
// again. Nothing without a renderer's source or when the render is refused.
std::optional<QImage> smartInvertBackdrop(BelowSource *below, const CanvasDocument &document,
                                          const Annotation &host, std::int64_t index,
                                          const QRectF &region, double ppp);

// A shape's fill or stroke area (the caller has clipped to it) in colour `normal` at `opacity`:
// the normal paint first in automatic mode, then the inverted paint through the mask. `feather`
// (points) scales the mask's cleanup. The plain fill when the backdrop cannot be rendered.
// `below` is the running renderer's source of the backdrop (none paints plainly).
void drawSmartInvertArea(QPainter &p, const Annotation &a, const QPainterPath &area,
                         const Color &normal, double opacity, double feather, std::int64_t index,
                         const CanvasDocument &document, BelowSource *below);

// A text's glyph fill over the glyph bounds `gb` (the caller has clipped to the glyphs), and
// both outline rings around the glyph path `glyphs`; `alpha` is the text's.
void drawSmartInvertGlyph(QPainter &p, const Annotation &a, const QRectF &gb, std::int64_t index,
                          double alpha, const CanvasDocument &document, BelowSource *below);
void drawSmartInvertTextOutline(QPainter &p, const Annotation &a, const QPainterPath &glyphs,
                                const QRectF &gb, std::int64_t index, double alpha,
                                const CanvasDocument &document, BelowSource *below);

} // namespace SmartInvertPainter
} // namespace pictavo
