#pragma once

#include "document/payload/FrameStyle.h"

#include <QByteArray>
#include <cstdint>
#include <optional>

class QImage;

namespace pictavo {

class CanvasDocument;

// An image object's picture inside a window or device frame of its own, independent of the
// card: the framed picture replaces the object's picture and the object's rectangle takes the
// new picture's aspect.
namespace FramedObject {

// Framed pictures larger than this many pixels are not made (the caller keeps the object as it
// is): the frame of a phone multiplies a wide picture's width by more than two in height.
inline constexpr std::int64_t maxPixels = 80'000'000;

// The picture aspect-filled into the screen of `style` with its chrome and camera cut-out, as
// PNG data, one frame pixel per picture pixel. `colorIndex` picks the finish of the devices
// that offer colours (clamped into their list). Nothing for `none`, a picture under one pixel
// on a side, an oversized result or a failed encode.
std::optional<QByteArray> renderFramedObjectPNG(const QImage &image, FrameStyle style,
                                                std::int64_t colorIndex);

// Reshapes the rectangle of annotation `index` to its picture's aspect, keeping its centre and
// area; `start` ends at the top-left. Nothing changes for an index out of range, an annotation
// without a readable picture, a rectangle not above 1 point on both sides, or one already within
// 0.001 of the aspect.
void fitObjectRectToImageAspect(CanvasDocument &doc, std::int64_t index);

// Whether annotation `index` can take an object frame: an image object with a picture (or the
// unframed picture a frame keeps).
bool canTakeFrame(const CanvasDocument &doc, std::int64_t index);

} // namespace FramedObject
} // namespace pictavo
