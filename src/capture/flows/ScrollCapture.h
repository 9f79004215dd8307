#pragma once

#include "document/payload/CapturedImage.h"

#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <functional>

namespace pictavo {

// Captures content taller than the selected area: it turns the wheel under the area, captures
// the settled picture, measures how far the content moved, and stitches the new rows into one
// tall image handed to the post-capture pipeline. Main thread; returns at once.
namespace ScrollCapture {

struct Environment {
    std::function<QImage(const QRectF &screenRect)> captureRect; // throws on failure
    std::function<void(const CapturedImage &)> handle;
    std::function<void(const QString &message, double seconds)> toast;
    std::function<bool()> trusted;
    std::function<void(QPointF screenPoint)> warpPointer;
    std::function<void(int notches)> scrollDown;
    // The live one: the engine, the coordinator's pipeline, XTest.
    static Environment live();
};

// Wheel notches per step: as many 50-point notches as fit 0.55 of the area's height, at least
// one (X11 has no pixel-unit wheel).
int notchesFor(double areaHeightPoints);

void run(const QRectF &screenRect, Environment environment = Environment::live());

} // namespace ScrollCapture

} // namespace pictavo
