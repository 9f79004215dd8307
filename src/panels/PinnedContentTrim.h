#pragma once

#include <QImage>
#include <QRect>
#include <QSizeF>
#include <optional>

// A pin shows a capture without the fully transparent margins a window capture often has.
namespace pictavo::PinnedContentTrim {

// A pixel with an alpha below this (of 255) counts as transparent.
inline constexpr int visibleAlpha = 8;

// The smallest pixel box holding every visible pixel; none when no pixel is visible.
std::optional<QRect> visibleBox(const QImage &image);

struct Trimmed {
    QImage image;
    QSizeF pointSize;
};

// The image cropped to its visible box, its point size scaled alike. An image without alpha,
// an empty or fully transparent one, or one whose visible pixels already reach all four borders
// comes back unchanged.
Trimmed trimTransparentMargins(const QImage &image, QSizeF pointSize);

} // namespace pictavo::PinnedContentTrim
