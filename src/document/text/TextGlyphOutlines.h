#pragma once

#include "document/Color.h"
#include "document/text/TextBaselinePath.h"
#include "document/text/TextMetrics.h"

#include <QPainterPath>
#include <QPointF>
#include <optional>
#include <vector>

namespace pictavo {

struct Annotation;

// Laid-out text turned into glyph outlines in canvas coordinates (y down): plain lines, rich
// text (also one path per colour), vertical columns and text along a path. Colour glyphs have
// no outline and contribute nothing.
namespace TextGlyphOutlines {

inline constexpr double syntheticItalicShear = 0.212;
inline constexpr double arcStraightThreshold = 1e-4;
inline constexpr int curveSamplesPerSegment = 24;

// Characters of vertical text with special placement.
inline constexpr char16_t verticalPunctuation[] = u"、。";
inline constexpr char16_t verticalSmallKana[] = u"ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮ";
inline constexpr char16_t verticalTurned[] = u"ー〜（）「」『』【】〈〉《》〔〕ｰ―(){}[]<>";

struct ColorPath {
    std::optional<Color> color;
    QPainterPath path;
};

// Every glyph outline of the annotation's text; `textOrigin` is the top-left of the text block.
QPainterPath textGlyphPath(const Annotation &a, QPointF textOrigin, const TextMetrics &m);

// One glyph's outline in place, with the rectangle of its control points.
struct PlacedGlyph {
    QPainterPath path;
    QRectF controlRect;
};
// The outlines textGlyphPath joins, one glyph each and in its order, for text set in plain
// horizontal lines (no runs, no path, not vertical); absent for any other text.
std::optional<std::vector<PlacedGlyph>> placedGlyphs(const Annotation &a, QPointF textOrigin,
                                                     const TextMetrics &m);

// A glyph's outline at its size, shared with every other place the glyph stands, and the offset
// that puts it in place: placed() is what placedGlyphs gives for it. Moving a glyph copies no
// outline, and two placements of one glyph at one offset hold the same outline.
struct GlyphPlacement {
    QPainterPath sized;
    QRectF sizedControlRect;
    QPointF at;
    PlacedGlyph placed() const {
        return {sized.translated(at.x(), at.y()), sizedControlRect.translated(at)};
    }
    QRectF controlRect() const { return sizedControlRect.translated(at); }
    bool operator==(const GlyphPlacement &o) const {
        return at == o.at && sizedControlRect == o.sizedControlRect && sized == o.sized;
    }
};
// The glyphs of line `line` of plain horizontal text, as placedGlyphs places them, the line set
// once; `colour` tells whether the line sets a colour glyph (which has no outline). Absent for
// any other text or a line out of range.
struct LinePlacements {
    std::vector<GlyphPlacement> glyphs;
    bool colour = false;
};
std::optional<LinePlacements> lineGlyphPlacements(const Annotation &a, QPointF textOrigin,
                                                  const TextMetrics &m, std::size_t line);
QPainterPath textGlyphPathVertical(const Annotation &a, QPointF textOrigin, const TextMetrics &m);
// The baseline of text on an arc or a curve; absent for straight text or a curve of fewer than
// two points.
std::optional<TextBaselinePath> textBaselinePath(const Annotation &a, QPointF textOrigin,
                                                 const TextMetrics &m);
// Tangents of a smooth curve through the points: a third of the chord at the ends, a sixth of
// the neighbours' chord inside.
std::vector<QPointF> autoCurveTangents(const std::vector<QPointF> &points);
QPainterPath textGlyphPathOnPath(const Annotation &a, const TextBaselinePath &baseline,
                                 const TextMetrics &m);
// Rich text only (empty without runs): one path per distinct colour, in order of appearance.
std::vector<ColorPath> textGlyphColorPaths(const Annotation &a, QPointF textOrigin,
                                           const TextMetrics &m);

// The outlines of one line set with `base` (ranges of a styled line with their own style),
// its baseline at y = 0 and its start at x = 0.
QPainterPath lineGlyphPath(const StyledLine &line, const TextAttrs &base);

// The number of arc segments for a sweep (radians, non-negative): 480 per turn plus 24,
// clamped to 48...720; safe for any magnitude.
int arcSegmentCount(double sweep);

} // namespace TextGlyphOutlines
} // namespace pictavo
