#pragma once

#include "document/Annotation.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QTransform>
#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

namespace pictavo {

// The text being typed, drawn from bitmaps of bands of its lines: a keystroke changes one line
// or a few, and only the bands those lines reach are filled again; the rest are copied. A band
// holds the device rows between two line pitches and every glyph that reaches into them, filled
// exactly as the text painter fills them, so that copying it over the canvas lays down the very
// pixels of a direct draw (a solid colour at a coverage and a premultiplied pixel of that
// colour and coverage blend alike). Serves plain solid text on no box, without outline, shadow,
// underline or colour glyphs, on a raster image at an unrotated scale; anything else is left to
// the text painter. Main thread only.
class TextLineRasters {
public:
    // Draws `a` at `alpha` through `p` as TextPainter::drawText does; false, drawing nothing,
    // when the text or the painter is not one the bands serve.
    bool draw(QPainter &p, const Annotation &a, double alpha);
    // Bands filled since the first draw (the others were copied from their bitmaps).
    std::uint64_t bandsFilled() const { return filled_; }
    void clear();

private:
    struct Line {
        QString text;
        double x = 0;        // the line's start, document points
        double y = 0;        // its baseline
        QRectF ink;          // the control rectangle of its glyphs, document points
        bool colour = false; // it sets a colour glyph
    };
    struct Band {
        std::vector<int> lines; // the lines whose glyphs reach into it
        std::vector<QString> texts;
        QRect rect; // device pixels, from the device pixel that holds the text's origin
        QImage img;
    };

    std::optional<Annotation> style_; // the last text drawn, without its text and place
    QTransform scale_;                // its device transform, whole pixels of offset removed
    double alpha_ = 1;
    std::vector<Line> lines_;
    std::vector<Band> bands_;
    std::uint64_t filled_ = 0;
};

} // namespace pictavo
