#pragma once

#include "document/Color.h"

#include <QImage>
#include <QRectF>
#include <cstdint>
#include <functional>
#include <optional>

namespace pictavo {

struct Annotation;
class BelowSource;
class CanvasDocument;

// The colour rules that keep annotations readable without the user picking colours.
namespace AutoContrast {

// 0.299 R + 0.587 G + 0.114 B of the colour's components.
double luminance(const Color &c);

// A companion of the same hue that stands out against `c`: for a light colour (luminance 0.5
// and above) a dark, more saturated shade; for a dark one a light, less saturated shade.
// Alpha 1.
Color autoContrastColor(const Color &c);

// Black or white text for a text annotation: against its own filled box, else against the
// backdrop under it (black when the backdrop cannot be measured). Light means above 0.55.
// `below` is the running renderer's, which draws a framed backdrop (see bgLuminanceUnder).
Color autoContrastTextColor(const Annotation &a, const CanvasDocument &document,
                            BelowSource *below);

// The mean luminance of the backdrop (background fill and capture, no annotations) under
// `bbox`, sampled at about 80 pixels along the longer side; none for a box not wider and
// taller than 1 point. A plain capture is read directly; a framed backdrop is drawn by
// `below`, and cannot be measured without one.
std::optional<double> bgLuminanceUnder(const CanvasDocument &document, const QRectF &bbox,
                                       BelowSource *below);
// The pixels per point bgLuminanceUnder samples `bbox` at.
double sampleDensity(const QRectF &bbox);

// The backdrop drawn once, for measuring many boxes: `image` covers `rect` (document points).
struct BackdropPicture {
    QImage image;
    QRectF rect;
};
// The backdrop bgLuminanceUnder measures, drawn once over `area` at `pixelsPerPoint` (a plain
// capture is taken at its own pixels instead); none when it is too large or cannot be drawn.
std::optional<BackdropPicture> renderBackdrop(const CanvasDocument &document, BelowSource *below,
                                              const QRectF &area, double pixelsPerPoint);
// bgLuminanceUnder's measure of `bbox`, read from a backdrop drawn once; what lies outside the
// picture counts as transparent.
std::optional<double> bgLuminanceIn(const BackdropPicture &picture, const QRectF &bbox);

// What lies under annotation `index` for the contrast probe: the fill of the nearest filled
// shape below whose bounds hold the annotation's centre, else the backdrop (0.5 when none).
double effectiveBGLuminance(const CanvasDocument &document, const Annotation &a, std::int64_t index,
                            BelowSource *below);
// The same for annotation `index` of the document, with the bounds of the annotations and the
// backdrop's measure given (a report over many annotations computes each once).
double effectiveBGLuminance(const CanvasDocument &document, std::int64_t index,
                            const std::function<QRectF(std::int64_t)> &boundsOf,
                            const std::function<std::optional<double>(const QRectF &)> &backdrop);

} // namespace AutoContrast
} // namespace pictavo
