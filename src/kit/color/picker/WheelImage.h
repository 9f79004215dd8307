#pragma once

#include <QImage>
#include <QString>
#include <cstddef>

namespace pictavo {

// The hue and saturation wheel as a bitmap of px × px pixels at one brightness: hue runs
// counter-clockwise from the right (y up), saturation from the centre to the rim, and the
// outermost pixel fades over one pixel through alpha. Bitmaps are cached by size and brightness
// in steps of 1/1000, at most `cacheLimit` of them (the oldest goes first), so dragging the wheel
// reuses one image and dragging the brightness bar makes one per step. Main thread.
namespace WheelImage {

inline constexpr std::size_t cacheLimit = 12;

// "416@1000": the pixel size, "@", the brightness × 1000 rounded.
QString cacheKey(int px, double brightness);
// The cached bitmap, made when missing (px below 1 counts as 1). Straight (not premultiplied)
// RGBA: the rim keeps full colour while alpha carries the coverage.
QImage wheelImage(int px, double brightness);
// A bitmap made afresh, bypassing the cache.
QImage render(int px, double brightness);

std::size_t cacheCount();
bool cached(const QString &key);
void clearCache();

} // namespace WheelImage

} // namespace pictavo
