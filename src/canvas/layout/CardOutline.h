#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <optional>

class QImage;

namespace pictavo {

struct BGLayout;
struct CanvasFraming;

// The outlines of the screenshot card. A frameless card takes its corner style (square, round,
// inverted round, chamfer) and per-corner radii from the framing; window and device frames are
// always plainly rounded. All shapes are in canvas points.
namespace CardOutline {

// The card's outer shape on `rect`, every radius grown by `grow` (the caller grows `rect` by the
// same amount when it wants an outline at a distance from the card).
QPainterPath cardShapePath(const CanvasFraming &f, const QRectF &rect, double corner, double grow);

// The card's shape shrunk inward by `inset`, following its corner style: parallel chamfers,
// scoops widened about the same corner, rounds narrowed (a radius never below 0).
QPainterPath cardInsetPath(const CanvasFraming &f, const QRectF &outerRect, double corner,
                           double inset);

// The clip of the screenshot drawn in `rect`: the screen's rounded rectangle on a framed card,
// the card's outline shrunk by both outline rings on a frameless one.
QPainterPath cardImagePath(const CanvasFraming &f, const QRectF &rect, const BGLayout &layout);

// True when `point` lies on one of the four corner handles of `card`. The handles keep their
// size on screen: the tolerance is 11 points at `magnification` 1 (magnification clamped to at
// least 0.05).
bool cardHandleHit(QPointF point, const QRectF &card, double magnification);

// A rectangle in the image's pixels (origin top-left) that gives the detected content even
// margins: every side keeps the smallest margin (on a busy border the rectangle is centred on
// the content's centre). Nothing for images of 8 pixels or less on a side, without detected
// content, or whose margins are already even.
std::optional<QRectF> imageContentCropRect(const QImage &image);

} // namespace CardOutline

} // namespace pictavo
