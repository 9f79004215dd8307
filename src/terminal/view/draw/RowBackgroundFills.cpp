/*
 * Holds back one background fill at a time and stretches it while add() brings abutting pieces of
 * the same colour. A piece that cannot join makes add() flush the held fill and start a new one;
 * the destructor flushes the last, so the painter must outlive this object.
 */
#include "terminal/view/draw/RowBackgroundFills.h"

#include <QPainter>
#include <cmath>

namespace pictavo::term {

RowBackgroundFills::RowBackgroundFills(QPainter &painter, double top, double height, bool replace)
    : painter_(painter), top_(top), height_(height), replace_(replace) {
    const QTransform device = painter.deviceTransform();
    joinable_ = device.type() <= QTransform::TxScale && device.m11() > 0;
    scale_ = device.m11();
    dx_ = device.dx();
}

bool RowBackgroundFills::clearOfTie(double x) const {
    // A fill's edge rounds to the nearest device pixel boundary.
    return !nearPixelMiddle(x * scale_ + dx_);
}

void RowBackgroundFills::fillRect(QPainter &painter, const QRectF &rect, const QColor &color,
                                  bool replace) {
    if (!replace) {
        painter.fillRect(rect, color);
        return;
    }
    const auto mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect, color);
    painter.setCompositionMode(mode);
}

void RowBackgroundFills::add(double left, double width, const QColor &color) {
    if (pending_ && joinable_ && color == color_) {
        const double right = lastLeft_ + lastWidth_;
        // The gap allowed grows with the coordinate, as the rounding error of summed cell widths
        // does. Pieces 0 to 8 and 8 to 16 join: `left_` stays 0 while the last piece becomes 8 to
        // 16.
        if (std::abs(right - left) <= 1e-9 * std::max(1.0, std::abs(left)) && clearOfTie(left) &&
            clearOfTie(right)) {
            lastLeft_ = left;
            lastWidth_ = width;
            return;
        }
    }
    flush();
    pending_ = true;
    color_ = color;
    left_ = lastLeft_ = left;
    lastWidth_ = width;
}

void RowBackgroundFills::flush() {
    if (!pending_)
        return;
    pending_ = false;
    if (lastLeft_ == left_) {
        fill(left_, lastWidth_, color_);
        return;
    }
    const double right = lastLeft_ + lastWidth_;
    // The outer right edge has not been checked yet. Near a pixel's middle, `left_` plus the
    // joined width could round differently from the last piece's own sum, so that piece is filled
    // separately; their shared edge passed the check in add().
    if (clearOfTie(right)) {
        fill(left_, right - left_, color_);
        return;
    }
    // The last piece's own right edge, as it was asked for.
    fill(left_, lastLeft_ - left_, color_);
    fill(lastLeft_, lastWidth_, color_);
}

} // namespace pictavo::term
