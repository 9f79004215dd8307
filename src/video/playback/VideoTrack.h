#pragma once

#include "document/Color.h"
#include "video/playback/CurveCube.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <memory>
#include <optional>
#include <vector>

struct AVFrame;

namespace pictavo {

// The playing base video of an editor in video mode. For now its type-level helpers: the tone
// curve's tables and cube, and the plain frame images that stand in where the base shows no
// picture (a hidden base) or is one colour (a blank base).
class VideoTrack {
public:
    // The curve's lookup table of `size` entries (imaging's curveLUT: monotone cubic through the
    // [x, y] points, entries other than two numbers ignored, fewer than two points the identity).
    static std::vector<double> curveLUT(const std::vector<std::vector<double>> &points, int size);

    // The 64³ cube of the curve (CurveCube's layout, 4,194,304 bytes): each channel through the
    // curve's 256-entry table, index i reading entry min(i × 255 ÷ 63, 255) (integer division),
    // alpha 1.
    static QByteArray curveCubeData(const std::vector<std::vector<double>> &points);
    // The same as a cube to share; never null (a 4 MiB table each: callers cache it).
    static std::shared_ptr<const CurveCube>
    makeCurveCube(const std::vector<std::vector<double>> &points);

    // Sides of a frame image: each truncated to whole pixels, 2 when that comes out at 2 or less.
    // None for a side that is not finite or above maxFrameSide.
    static constexpr double maxFrameSide = 32768;
    static std::optional<QSize> frameSize(QSizeF size);
    // A fully transparent frame (premultiplied ARGB); none when the size is refused or no image
    // can be allocated.
    static std::optional<QImage> clearFrame(QSizeF size);
    // A frame filled with `color` (sRGB components, clamped to 0 … 1; a colour with a component
    // that is not finite fills transparent), premultiplied ARGB; none as clearFrame.
    static std::optional<QImage> solidFrame(QSizeF size, const Color &color);

    // An image over a decoded frame's own pixels, without a copy: only a packed BGRA frame with
    // memory of its own qualifies (anything else gives none). The image holds a reference to
    // the frame's buffer until its last copy goes, so it outlives the frame and its decoder.
    static std::optional<QImage> cgImageNoCopy(const AVFrame *bgra);
};

} // namespace pictavo
