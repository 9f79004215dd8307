#pragma once

#include "document/Annotation.h"
#include "document/text/TextGlyphOutlines.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QTransform>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPainter;

namespace pictavo {

// The text being typed, drawn from bitmaps of bands of its lines: a keystroke changes one line
// or a few, and only the pixels of the glyphs that changed are filled again; the rest are
// copied. A band holds the device rows between two line pitches and every glyph that reaches
// into them, filled exactly as the text painter fills them, so that copying it over the canvas
// lays down the very pixels of a direct draw (a solid colour at a coverage and a premultiplied
// pixel of that colour and coverage blend alike). A key typed into a line moves the glyphs after
// it, not those before: the band keeps the glyphs it was filled with and fills again only the
// columns where a glyph came, went or moved, with the glyphs that reach them. Serves plain solid
// text on no box, without outline, shadow, underline or colour glyphs, on a raster image at an
// unrotated scale; anything else is left to the text painter. Main thread only.
class TextLineRasters {
public:
    // Draws `a` at `alpha` through `p` as TextPainter::drawText does; false, drawing nothing,
    // when the text or the painter is not one the bands serve.
    bool draw(QPainter &p, const Annotation &a, double alpha);
    // Bands filled (wholly or in part) since the first draw; the others were copied from their
    // bitmaps.
    std::uint64_t bandsFilled() const { return filled_; }
    // Device pixels of bands filled since the first draw.
    std::uint64_t pixelsFilled() const { return filledPixels_; }
    void clear();

private:
    // A glyph outline and its place (document points) and the device pixels it may touch, one
    // pixel wider all round, from the device pixel that holds the text's origin. The outline is
    // moved into place only when a fill needs it.
    struct Glyph {
        TextGlyphOutlines::GlyphPlacement placement;
        QRect pixels;
        bool operator==(const Glyph &o) const {
            return pixels == o.pixels && placement == o.placement;
        }
    };
    using Glyphs = std::shared_ptr<const std::vector<Glyph>>;
    struct Line {
        QString text;
        double x = 0;        // the line's start, document points
        double y = 0;        // its baseline
        Glyphs glyphs;       // none until a draw reaches the line
        QRect pixels;        // the union of its glyphs' pixels
        bool colour = false; // it sets a colour glyph
    };
    struct Band {
        QRect rect; // device pixels, from the device pixel that holds the text's origin
        QImage img;
        // The glyphs the picture holds, with the line each belongs to.
        std::vector<std::pair<int, Glyphs>> held;
    };
    // The columns of `rect` where the glyphs `band` holds and `now` differ.
    static std::optional<std::pair<int, int>>
    changedColumns(const Band &band, const std::vector<std::pair<int, Glyphs>> &now,
                   const QRect &rect);
    // Fills columns [from, to) of `band` (its rows whole) again with the glyphs of `now` that
    // reach them.
    void fill(Band &band, const std::vector<std::pair<int, Glyphs>> &now, int from, int to,
              const Annotation &a, double alpha);

    std::optional<Annotation> style_; // the last text drawn, without its text and place
    QTransform scale_;                // its device transform, whole pixels of offset removed
    double alpha_ = 1;
    std::vector<Line> lines_;
    std::vector<Band> bands_;
    std::uint64_t filled_ = 0;
    std::uint64_t filledPixels_ = 0;
};

} // namespace pictavo
