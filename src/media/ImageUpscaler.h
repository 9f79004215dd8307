#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

namespace pictavo {

// Enlarges a picture: Lanczos-3 resampling, then an optional unsharp mask of radius 2.2.
// Synchronous; callers run it off the main thread.
namespace ImageUpscaler {

inline constexpr double maxScale = 8.0;
inline constexpr double sharpenRadius = 2.2;

// The factor clamped to 1 … 8 (not a number: 1), and the output side of an input side:
// s × side rounded half away from zero.
double clampedScale(double scale);
int scaledSide(int side, double scale);

// The picture at s × its size; `sharpen` > 0 then applies the unsharp mask with that amount.
// None for an empty picture or one whose enlargement cannot be allocated.
std::optional<QImage> upscale(const QImage &image, double scale, double sharpen);
std::optional<QByteArray> upscale(const QByteArray &imageData, double scale, double sharpen);

} // namespace ImageUpscaler
} // namespace pictavo
