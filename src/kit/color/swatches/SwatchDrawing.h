#pragma once

#include <QRectF>
#include <QString>

class QPainter;

namespace pictavo::SwatchDrawing {

// The transparent swatch: a light checkerboard of `unit` squares inside the oval of `rect`.
void drawChecker(QPainter &p, const QRectF &rect, double unit);
// The colour-wheel swatch: 60 hue wedges fading to white at the centre, inside the oval.
void drawColorWheel(QPainter &p, const QRectF &rect);
// The custom-gradient swatch: a rainbow from left to right inside the oval.
void drawCustomGradientIcon(QPainter &p, const QRectF &rect);
// The hairline ring around a round swatch.
void drawRing(QPainter &p, const QRectF &rect);
// The automatic swatch: a grey disc with its short title.
void drawAuto(QPainter &p, const QRectF &rect, const QString &title);

} // namespace pictavo::SwatchDrawing
