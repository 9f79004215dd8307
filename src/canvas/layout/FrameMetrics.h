#pragma once

#include "document/payload/FrameStyle.h"

#include <QRectF>
#include <QSizeF>
#include <optional>

namespace pictavo {

// The window or device body around a screenshot card, in the card's own space (origin at the
// card's top-left, y downward).
struct FrameMetrics {
    QSizeF total;        // the whole card, frame included
    QRectF screen;       // where the screenshot area lies inside the card
    double corner;       // corner radius of the card's outline
    double screenCorner; // corner radius of the screen area
};

// The frame of `style` around content of `content` points (the screenshot already multiplied by
// the card scale). Window frames keep the content's size and add a title bar above it; device
// frames take the screen's width from the content's width (rounded) and its height from the
// device's aspect, whatever the content's height. Nothing for `none`.
std::optional<FrameMetrics> frameMetrics(FrameStyle style, QSizeF content, bool ipadLandscape);

// Laptop, desktop, phones and tablet: frames with a screen that the screenshot fills.
bool isDeviceFrame(FrameStyle style);
// The two window frames: a title bar above the screenshot.
bool isWindowFrame(FrameStyle style);

// Height of the title bar of a window frame whose content is `width` points wide.
double windowBarHeight(double width);

} // namespace pictavo
