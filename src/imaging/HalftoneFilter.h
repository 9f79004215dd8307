#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <optional>

namespace pictavo {

// The halftone stylize settings of an annotation or of the screenshot card.
struct HalftoneSettings {
    std::int64_t style = 0;     // 0 dots, 1 lines, 2 concentric circles, 3 hatching, 4 CMYK
    double dotSize = 8;         // screen width in image pixels; at least 2 is used
    double angle = 0;           // screen angle, degrees
    double sharpness = 0.7;     // 0 … 1
    std::int64_t colorMode = 0; // 0 the source's colours in the dots, 1 two colours, 2 CMYK
    std::optional<QColor> fg;   // dots of the two-colour form (black when unset)
    std::optional<QColor> bg;   // ground of the two-colour form (white when unset)
    std::int64_t fade = 0;      // 0 none, 1 linear, 2 radial
    double fadeAngle = 90;      // direction of the linear fade, degrees
    bool fadeInvert = false;
};

// The gradient that lightens the source before screening, so the dots shrink along it: black
// (full dots) at p0 or the centre, white (no dots) at p1 or the radius. Pixel coordinates of the
// source, origin top-left, y down.
struct HalftoneFade {
    enum class Kind { none, linear, radial };
    Kind kind = Kind::none;
    QPointF p0, p1; // linear
    QPointF centre; // radial
    double radius = 0;
};

// The fade of `settings` over `rect`: radial from the rect's centre out to half its longer
// side; linear through the rect's centre along the fade angle (counter-clockwise on screen from
// +x) over the rect's extent in that direction.
HalftoneFade halftoneFade(const HalftoneSettings &settings, const QRectF &rect);

// The halftone stylize filter: the source re-drawn as a screen of `settings.style` (HalftoneScreen)
// with the screen's centre at the image's centre.
//   - fade ≥ 1: the source is first screen-blended with the fade gradient over the whole image
//     (cropped to it), so lighter areas get smaller dots; `fadeRect` (pixels of the source) or the
//     whole image is the gradient's frame; a step that fails leaves the source unfaded.
//   - CMYK (style 4 or colour mode 2): the four-ink screen (GCR 1, UCR 0.5).
//   - otherwise the one-ink screen O (black on white), then: with keepColorMono and colour
//     mode 0 the source's own colours inside the dots and clear outside; else, when fg or bg is
//     set, O false-coloured from fg (dots) to bg (ground); else O.
//   - maskToAlpha: the result takes the source's alpha (a transparent corner stays transparent).
// The result has the source's size and device pixel ratio; nothing for a null source or when a
// screen gives no image.
std::optional<QImage> applyHalftoneFilter(const QImage &source, const HalftoneSettings &settings,
                                          bool maskToAlpha, bool keepColorMono,
                                          std::optional<QRectF> fadeRect = std::nullopt);

} // namespace pictavo
