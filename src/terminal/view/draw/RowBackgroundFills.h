#pragma once

#include <QColor>
#include <QRectF>
#include <cmath>

class QPainter;

namespace pictavo::term {

// The background fills of one row, made in order, where abutting fills of one colour become one:
// a row of many runs over one background costs one fill, not one per run. Joined fills cover
// the same device pixels as the separate ones: they are joined only under a transform of scale
// and translation, and only where no edge lands so near the middle of a pixel that rounding
// could move it.
class RowBackgroundFills {
public:
    // `replace`: fills replace what is under them (for translucent colours) instead of blending.
    RowBackgroundFills(QPainter &painter, double top, double height, bool replace);
    ~RowBackgroundFills() { flush(); }
    RowBackgroundFills(const RowBackgroundFills &) = delete;
    RowBackgroundFills &operator=(const RowBackgroundFills &) = delete;

    // The fill of the rectangle from `left` to `left + width` across the row.
    void add(double left, double width, const QColor &color);
    // Makes the fill held back for joining.
    void flush();

    // Whether a device coordinate lies within a hair of a pixel's middle, where an edge may
    // round either way depending on how its sum was formed.
    static bool nearPixelMiddle(double device) {
        return std::abs(device - std::floor(device) - 0.5) <= 1e-6;
    }

    // Multiples of 2^-16 below 2^16 (font advances come in 64ths of a pixel, scales such as 2
    // or 1.5): every product and sum of them that mapping an edge makes is exact, so abutting
    // fills meet on the very same device coordinate and round alike, even on a pixel's middle.
    static bool dyadic(double v) {
        return std::abs(v) < 65536 && std::ldexp(v, 16) == std::floor(std::ldexp(v, 16));
    }

    // One fill of `rect`, blended or (`replace`) replacing what is under it.
    static void fillRect(QPainter &painter, const QRectF &rect, const QColor &color, bool replace);

private:
    bool clearOfTie(double x) const;
    void fill(double left, double width, const QColor &color) {
        fillRect(painter_, QRectF(left, top_, width, height_), color, replace_);
    }

    QPainter &painter_;
    double top_, height_;
    bool replace_;
    bool joinable_ = false; // the painter's transform allows joining
    double scale_ = 1, dx_ = 0;
    // The fill held back: from `left_` to the last piece's right edge; the last piece itself.
    bool pending_ = false;
    QColor color_;
    double left_ = 0, lastLeft_ = 0, lastWidth_ = 0;
};

} // namespace pictavo::term
