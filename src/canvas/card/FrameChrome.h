#pragma once

#include "document/payload/DeviceFrameColor.h"
#include "document/payload/FrameStyle.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <optional>

class QPainter;

namespace pictavo {

// The window and device bodies drawn around a flat screenshot card, with plain 2D drawing of our
// own: a title bar with window buttons, a laptop lid and base, a desktop with chin and stand, the
// rim of a phone or tablet. No maker's logo or trademark is drawn.
namespace FrameChrome {

// Paints the body of `style` for a card of `size` whose screen lies at `screen` (both from the
// frame metrics, in the card's space: the caller has moved the painter's origin to the card's
// top-left). `deviceColor` recolours the laptop, desktop and phone bodies; the Android phone
// and the tablet keep their own colours. `none` draws nothing; the screenshot is drawn into the
// screen afterwards by the caller. The painter's state is left as it was.
void drawFrameChrome(QPainter &p, FrameStyle style, QSizeF size, const QRectF &screen,
                     double corner, const std::optional<DeviceFrameColor> &deviceColor);

// The same body as one transparent image of `size` points at `pixelRatio` pixels per point
// (a null image when the size is empty or too large to allocate).
QImage frameChromeImage(FrameStyle style, QSizeF size, const QRectF &screen, double corner,
                        const std::optional<DeviceFrameColor> &deviceColor, double pixelRatio);

// The camera cut-out over the top of a phone's screen: the iPhone's island, the Android
// phone's punch hole; nothing for other styles.
void drawDeviceOverlay(QPainter &p, FrameStyle style, const QRectF &screen);

// A neutral emblem for the back of a phone mock-up: a flat grey (level 0.62) rounded badge of
// our own, 512 pixels on its longer side, made once.
const QImage &deviceBackEmblem();

} // namespace FrameChrome

} // namespace pictavo
