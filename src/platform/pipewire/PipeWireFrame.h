#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <cstddef>
#include <cstdint>

// Pixels of a shared screen's PipeWire buffer, free of PipeWire's own headers so that they can
// be tested with a buffer of known bytes.
namespace pictavo::PipeWireFrame {

// The byte order of a 4-byte pixel in memory, as the stream's raw video format names it.
enum class Order { bgrx, bgra, rgbx, rgba, xrgb, xbgr };

// `area` of a `size` buffer of 4-byte pixels, `stride` bytes a row (rows past `length` are not
// read), into `into` as opaque RGB32 of the area's size: its memory is reused when it has that
// size and nobody else holds it. What lies outside the buffer is black. False when the buffer
// is too short for its size and stride, or the area is empty.
bool copyArea(const std::uint8_t *data, std::size_t length, int stride, QSize size, Order order,
              const QRect &area, QImage *into);

// The pointer's picture a desktop sends as cursor metadata: `size` 4-byte pixels of `order`,
// `stride` bytes a row, as ARGB32 with the bitmap's own alpha (opaque for the x orders). Null
// when the bitmap is empty, larger than any pointer (`kMaxPointerSide` a side) or longer than
// `length` allows.
inline constexpr int kMaxPointerSide = 512;
QImage pointerShape(const std::uint8_t *data, std::size_t length, int stride, QSize size,
                    Order order);

// Where `desktopPixels` lies in a stream of `streamSize` pixels showing the monitor whose
// desktop pixels are `monitorPixels` (the stream may have more or fewer pixels than the desktop
// picture: another scale). Empty when the area is not on that monitor.
QRect areaInStream(const QRect &desktopPixels, const QRect &monitorPixels, QSize streamSize);

} // namespace pictavo::PipeWireFrame
