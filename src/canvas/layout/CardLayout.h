#pragma once

#include "document/payload/DeviceFrameColor.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <vector>

namespace pictavo {

struct CanvasFraming;
struct ShadowSpec;

// Where everything of the framed canvas lies, in canvas points (origin at the framed canvas's
// top-left, y downward). Drawing, hit testing, export and the control replies all read it from
// bgLayout, so they agree.
struct BGLayout {
    QSizeF canvas;          // the whole output canvas
    QRectF card;            // the card before rotation: outline rings, window or device body
    QRectF image;           // where the shown content rectangle is drawn (may pass a device screen)
    QRectF bb;              // bounding box of the rotated card; the placement aligns this box
    double corner = 0;      // corner radius of the card
    double imageCorner = 0; // corner radius of the screenshot inside the card
    QRectF screenClip;      // the device screen under a device frame, else the whole canvas
    double contentScale = 1; // canvas points per document point

    // A document point (screenshot points) on the canvas, given the content rectangle.
    QPointF toCanvas(QPointF documentPoint, const QRectF &content) const;
    QRectF toCanvas(const QRectF &documentRect, const QRectF &content) const;
    // Where the document origin lies on the canvas: annotations follow it.
    QPointF documentAnchor(const QRectF &content) const;
};

// True when the card shows any framing of its own: padding, an outline ring, a visible shadow,
// a corner, a turn or tilt, or an offset.
bool hasFraming(const CanvasFraming &f);

// The room the card's shadows need on each side of the canvas, in whole points.
double shadowCanvasMargin(bool shadowsOn, const std::vector<ShadowSpec> &layers);
double shadowCanvasMargin(const CanvasFraming &f);

// The part of the screenshot (of `imagePointSize` points) that the card shows: the whole
// screenshot, or `balanced` when auto balance is on and the caller has one, less the card crop
// (each side 0...0.95; a pair of opposite sides that adds up to 0.97 or more is ignored).
QRectF effectiveContentRect(const CanvasFraming &f, QSizeF imagePointSize,
                            const std::optional<QRectF> &balanced = std::nullopt);

// The layout of the framed canvas for content rectangle `content` (document points). Pure and
// allocation-free. Without a frame, background, framing or fixed size the canvas is the content
// itself at scale 1.
BGLayout bgLayout(const CanvasFraming &f, const QRectF &content);

// The alignment fractions the card's placement amounts to; an axis without free room gives the
// stored alignment while the offset is under half a point, else nothing.
struct CardAlign {
    std::optional<double> x;
    std::optional<double> y;
};
CardAlign effectiveCardAlign(const CanvasFraming &f, const BGLayout &layout);

// The device finish in force for the card's frame (the override, else the chosen entry of the
// frame's palette); nothing for frames without a palette.
std::optional<DeviceFrameColor> deviceFrameColor(const CanvasFraming &f);

} // namespace pictavo
