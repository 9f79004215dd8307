#pragma once

// Shared helpers of the filter-kit tests: synthetic images, pixel access, error measures and the
// ImageMagick reference runner.

#include <QImage>
#include <QStringList>

#include <optional>

namespace pictavo::test {

// A deterministic opaque test picture: smooth gradients, hard-edged shapes and fine noise, so
// both smooth and sharp behaviour of a filter show.
QImage testPicture(int width, int height);

// An image of one colour (straight components; stored premultiplied).
QImage solid(QSize size, QColor colour,
             QImage::Format format = QImage::Format_ARGB32_Premultiplied);

// Root-mean-square difference of two images of equal size over the chosen channels, in 0 … 255
// grey levels (both are converted to ARGB32 straight first, so formats may differ).
double rmse(const QImage &a, const QImage &b, bool withAlpha = false);

// The straight colour of one pixel.
QColor pixel(const QImage &image, int x, int y);

// Runs ImageMagick's `convert` on `input` with `arguments` between the input and output file
// names and returns its output, or nothing when ImageMagick is not installed. Fails the calling
// test when convert runs but fails.
std::optional<QImage> imageMagick(const QImage &input, const QStringList &arguments);

} // namespace pictavo::test
