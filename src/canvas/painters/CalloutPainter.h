#pragma once

#include "document/Color.h"
#include "document/text/TextMetrics.h"

#include <QPointF>
#include <QRectF>

class QPainter;

namespace pictavo {

struct Annotation;
class BelowSource;
struct PaintCall;

// Speech-bubble callouts: a plate (rounded rectangle or oval) with an optional tail, filled with
// the body paint, ringed by an outline that lies wholly outside plate and tail, and carrying
// wrapped text that contrasts with the plate colour. The geometry comes from CalloutGeometry.
namespace CalloutPainter {

inline constexpr double textInsetX = 12;
inline constexpr double textInsetY = 9;

// The body painter of the callout family (alpha 1; the dispatch fades the group).
void drawCallout(const PaintCall &call);
// Plate, tail, outline and text. During the halftone stylize pass (`stylizePass`) the text of a
// callout with halftone on is left out: the dispatch lays it over the screened plate, sharp.
void drawCallout(QPainter &p, const Annotation &a, double alpha, BelowSource *imageSources,
                 bool stylizePass = false);

// The text set into a plate: the wrapped lines with the label font (0.7 x fontSize), line
// pitch, kern and alignment width, and the origin of the first line's top-left (the lines
// placed as a text annotation's lines are). `textRect` is the plate inset by 12 x 9 points,
// `height` the rounded-up height of all lines, `drawTop` where the first line starts after
// the vertical alignment. Empty lines when the text is empty.
struct CalloutText {
    TextMetrics metrics;
    QRectF textRect;
    double height = 0;
    double drawTop = 0;
    QPointF origin;
    double baseline = 0; // of a line, from its top
    // Lines that start below the text rect are left out.
    std::size_t visibleLines = 0;
};
CalloutText calloutText(const Annotation &a, const QRectF &plate);

// The annotation as the text layers of a plain horizontal text see it: no runs, no path, no
// columns, alignment clamped to left, centre or right, and `color` as its glyph colour.
Annotation asPlateText(const Annotation &a, const Color &color);

// Sets the text into `plate` in the auto-contrast colour of `plateSolid` at `alpha`, with its
// underline.
void drawCalloutText(QPainter &p, const Annotation &a, const QRectF &plate, const Color &plateSolid,
                     double alpha);

} // namespace CalloutPainter
} // namespace pictavo
