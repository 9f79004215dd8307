#pragma once

#include "terminal/buffer/CharacterStyle.h"
#include "terminal/view/TextRunStyle.h"
#include "terminal/view/ViewLineInfo.h"

#include <QColor>
#include <QPolygonF>
#include <QSizeF>
#include <vector>

class QFont;
class QPainter;

namespace pictavo::term {

// What decorations are measured from: a font's underline position (below the baseline),
// underline thickness and x-height, in points.
struct DecorationFont {
    double underlinePosition = 1;
    double underlineThickness = 1;
    double xHeight = 5;

    static DecorationFont of(const QFont &font);
};

// A decoration's thickness in points at `scale`: whole device pixels, at least half a point.
double decorationThickness(double scale, double thickness);

// One stroke of an underline or strikethrough, in the row's top-down coordinates.
struct DecorationStroke {
    QPolygonF path; // two points for a straight line
    double width = 1;
    std::vector<double> dashes; // in units of the width, as Qt's pens take them; empty = solid
    bool roundCaps = false;
    QColor color;
};

// Underlines, strikethroughs, block elements and box-drawing cells of a row: the marks the text
// drawing leaves to others. Lines and rectangles land on whole device pixels without
// antialiasing, so that neighbouring cells join.
struct RunDecorations {
    // The underline a run draws: its own style when it names one (not 0), else read from the
    // text-system encoding (double 9, dot pattern 0x100, dash pattern 0x600).
    static UnderlineStyle resolveUnderlineStyle(const TextRunStyle &style);

    // The strokes under and through the glyphs at `glyphPositions` (baselines at their grid
    // positions): each one cell wide, whatever the width of the glyph's slot.
    static std::vector<DecorationStroke> strokes(const TextRunStyle &style,
                                                 const std::vector<QPointF> &glyphPositions,
                                                 double cellWidth, const DecorationFont &normalFont,
                                                 const DecorationFont &runFont,
                                                 const QColor &nativeForeground, double scale);

    static void drawRunAttributes(QPainter &painter, const std::vector<DecorationStroke> &strokes);

    // The rectangles of block-element items in the row whose top-left corner is `rowOrigin`,
    // snapped outwards to device pixels unless antialiased; each with its fill colour.
    struct BlockFill {
        QRectF rect;
        QColor color;
    };
    static std::vector<BlockFill> blockFills(const std::vector<CustomGlyphItem> &items,
                                             QPointF rowOrigin, QSizeF cell, double scale,
                                             bool antialias);
    static void drawBlockElements(QPainter &painter, const std::vector<CustomGlyphItem> &items,
                                  QPointF rowOrigin, QSizeF cell, double scale, bool antialias);

    // The light line thickness of box drawings, in device pixels.
    static int boxBaseThickness(double scale, const DecorationFont &normalFont);
    static void drawBoxDrawings(QPainter &painter, const std::vector<CustomGlyphItem> &items,
                                QPointF rowOrigin, QSizeF cell, double scale,
                                const DecorationFont &normalFont);
};

} // namespace pictavo::term
