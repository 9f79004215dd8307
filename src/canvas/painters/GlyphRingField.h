#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace pictavo {

// The distance fields of a text's glyph outlines, from which the rings around the glyphs are
// cut at any width: a slider moving a text's outline thresholds the same field again instead of
// stroking the glyphs at every width. A field is worked out on the glyphs' coverage padded for
// the widest ring it serves (as image objects' outlines are), at one pixel density. Kept for
// every thread (the bands of one repaint and an export drawing elsewhere share them), a few at a
// time, and emptied past a budget.
namespace GlyphRingField {

// A field past this many pixels is not made: 9 bytes a pixel (coverage and two distances).
inline constexpr double maxPixels = 4'000'000;

struct Field {
    QRectF rect;  // in the glyphs' points; pixel (0, 0) starts at its top-left
    double scale; // pixels per point
    int width = 0, height = 0;
    std::vector<std::uint8_t> coverage; // antialiased glyph coverage, 0 … 255
    std::vector<float> outside;         // squared pixel distance to the nearest glyph pixel
    std::vector<float> inside;          // squared pixel distance to the nearest pixel outside
};

// The field of `glyphs` at `pixelsPerPoint` (to the nearest quarter; below a quarter, down to a
// power of two) that serves rings reaching
// `reach` points, from the cache or worked out now; null when the field would pass the pixel
// budget. Shared: the cache may drop it meanwhile.
std::shared_ptr<const Field> forGlyphs(const QPainterPath &glyphs, double reach,
                                       double pixelsPerPoint);

// The ring mask from `outerW` to `innerW` points outside the glyphs' edge (with `underlap`
// points inside it when there is no inner cut), over the field's pixels that cover `rect`:
// an Alpha8 image and the rect in points its pixels span. With `needed` (points), only the
// pixels that cover it are worked out and the others left clear: the mask keeps its size and
// place, so each pixel drawn from it is sampled as from the whole mask.
struct Mask {
    QImage image;
    QRectF rect;
};
Mask ringMask(const Field &field, double outerW, double innerW, double underlap, const QRectF &rect,
              const QRectF &needed = {});

// A blank grey picture of `rect` at `pixelsPerPoint` (at least a pixel a side) with `draw` done
// on it, antialiased, in the points of `rect`; null when its pixels cannot be had.
QImage greyPicture(const QRectF &rect, double pixelsPerPoint,
                   const std::function<void(QPainter &)> &draw);

// Fields worked out so far, on any thread, for tests that a width change reuses one.
std::int64_t fieldsComputed();

// Pixels drawn on this thread so far for rings: the glyphs' coverage of each field worked out
// and each picture `greyPicture` made (a stroked ring); and pixels of ring masks cut from a
// field. Check that a ring's work keeps to the field's budget and to the part drawn, apart from
// how busy the machine is; read them before and after.
std::uint64_t picturePixelsOnThisThread();
std::uint64_t maskPixelsCutOnThisThread();

} // namespace GlyphRingField
} // namespace pictavo
