#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

namespace pictavo {

struct Annotation;
class BelowSource;
struct TextMetrics;

// The single layers of a text, which the text painter stacks: the glyph fill and ring paints,
// the rings around the glyphs, colour glyphs (emoji and other glyphs without an outline) and
// the underline. The underline geometry is shared with callout text.
namespace TextDecorations {

// The glyph fill paint (stroke paint of the text) over `rect` at `alpha`; the caller has
// clipped to the glyphs.
void paintGlyphFill(QPainter &p, const Annotation &a, const QRectF &rect, double alpha,
                    BelowSource *imageSources = nullptr);
// Ring 1 and ring 2 paints at alpha x their opacity, or at full strength (flat).
void paintTextOutline(QPainter &p, const Annotation &a, const QRectF &rect, double alpha,
                      BelowSource *imageSources = nullptr);
void paintTextOutline2(QPainter &p, const Annotation &a, const QRectF &rect, double alpha,
                       BelowSource *imageSources = nullptr);
void paintTextOutlineFlat(QPainter &p, const Annotation &a, const QRectF &rect,
                          BelowSource *imageSources = nullptr);
void paintTextOutline2Flat(QPainter &p, const Annotation &a, const QRectF &rect,
                           BelowSource *imageSources = nullptr);

// The band around the glyphs `glyph` from `innerW` to `outerW` points outside their edge (and
// `underlap` points inside it when there is no inner cut), as a grey coverage mask over at least
// `rect` at `pixelsPerPoint` (clamped to 1...8). The mask is cut from the glyphs' distance field
// (GlyphRingField), so another width of the same glyphs reuses the field; its `rect` is the
// area its pixels span, on the field's pixel grid. A mask that would be 8192 pixels or more on a
// side is cut at the lower density that keeps it below that (drawn softer), or, past the lowest
// density, not made at all (nothing is drawn then). When a mask's pixels cannot be had at the
// asked density, `mask` stays null and `fallback` is the clip to use instead (the glyphs stroked
// at twice the outer width, interiors included); with a mask, `fallback` is empty.
struct RingMask {
    QImage mask; // Format_Alpha8
    QRectF rect;
    QPainterPath fallback;
};
// `needed`: the part of `rect` whose pixels are drawn (empty: all of it). A mask cut from the
// glyphs' distance field keeps its size and place, its pixels outside that part left clear.
RingMask ringMask(const QPainterPath &glyph, double outerW, double innerW, double underlap,
                  const QRectF &rect, double pixelsPerPoint, const QRectF &needed = {});

// One ring: ring 2's paint when `layer` is 2, else ring 1's, through the ring mask at the
// device's resolution.
void paintGlyphOutlineVector(QPainter &p, const Annotation &a, const QPainterPath &glyph, double W,
                             double innerW, int layer, double underlap,
                             BelowSource *imageSources = nullptr);

// Underline styles: 0 none, 1 straight, 2 wave, 3 double, 4 brush (any other non-zero: 1).
struct Decoration {
    QPainterPath path;
    bool filled = false;
    double lineWidth = 0; // for stroked decorations
    bool roundJoins = false;
};
std::optional<Decoration> underlineDecorationGeometry(std::int64_t style, double x0, double x1,
                                                      double y, double fontSize);
// Paints a decoration in `color` (filled or stroked as it says).
void paintDecoration(QPainter &p, const Decoration &d, const QColor &color);

// Glyphs without an outline (colour emoji), which the glyph path leaves out. Horizontal text
// not on a path only.
void drawTextColorGlyphs(QPainter &p, const Annotation &a, QPointF textOrigin, const TextMetrics &m,
                         double alpha);
bool textHasColorGlyphs(const Annotation &a, const TextMetrics &m);
// The underline of every non-empty line of horizontal text not on a path, as it is painted.
std::vector<Decoration> underlineDecorations(const Annotation &a, QPointF textOrigin,
                                             const TextMetrics &m);
void drawTextUnderline(QPainter &p, const Annotation &a, QPointF textOrigin, const TextMetrics &m,
                       double alpha);

} // namespace TextDecorations
} // namespace pictavo
