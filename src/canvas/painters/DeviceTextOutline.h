#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QTransform>
#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

namespace pictavo {

struct Annotation;
class BelowSource;

// Outlined text composed per device pixel: the glyph's coverage and the distance to the glyph
// decide how much of each pixel is fill, ring 1 and ring 2, so no background shows in a seam
// between two anti-aliased edges. The result is placed pixel for pixel on the device grid.
namespace DeviceTextOutline {

inline constexpr long long maxPixels = 6'000'000;
inline constexpr int maxSide = 8191;

struct CoverageField {
    std::vector<std::uint8_t> g; // glyph coverage, 0...255
    std::vector<float> field;    // squared distance in pixels to the nearest covered pixel
};

// The path filled through `transform` into a w x h grid, and its distance field; absent for a
// side outside 1...8191.
std::optional<CoverageField> buildDeviceCoverageAndField(const QPainterPath &path,
                                                         const QTransform &transform, int w, int h);

// Rings and fill of a text in one pass; false (nothing drawn) when refused: a first ring of 0.5
// or less, an empty glyph, a degenerate transform or more than maxPixels device pixels.
bool drawTextStackDeviceExact(QPainter &p, const Annotation &a, const QPainterPath &glyph,
                              const QRectF &glyphBounds, double W1, double W2, double alpha,
                              BelowSource *imageSources = nullptr);

} // namespace DeviceTextOutline
} // namespace pictavo
