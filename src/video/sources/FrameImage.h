#pragma once

#include <QColorSpace>
#include <QImage>
#include <optional>

struct AVFrame;

// Images of decoded video frames (FFmpeg's AVFrame), shared by the frame reader and the video
// track. Internal to src/video.
namespace pictavo::FrameImage {

// A packed BGRA frame with pixels of its own (a reference-counted buffer): anything else is no
// BGRA buffer an image can be made of.
bool isBGRABuffer(const AVFrame *frame);

// A premultiplied ARGB32 image (BGRA in memory) over the frame's own pixels: the image holds a
// new reference to the frame's buffer, dropped when its last copy goes. Tagged with
// colorSpace(frame). None unless isBGRABuffer.
std::optional<QImage> shared(const AVFrame *bgra);
// The same pixels copied into an image of its own; the frame can go at once.
std::optional<QImage> copied(const AVFrame *bgra);

// The colour space a frame's tags describe (its primaries and transfer function); sRGB when
// they are missing or name one an image cannot carry.
QColorSpace colorSpace(const AVFrame *frame);

} // namespace pictavo::FrameImage
