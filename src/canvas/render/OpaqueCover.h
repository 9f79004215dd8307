#pragma once

#include <QRect>
#include <QRegion>
#include <cstddef>
#include <utility>
#include <vector>

class QImage;
class QRectF;

namespace pictavo {

struct Annotation;

// The device pixels that opaque pictures drawn later in a pass paint over whole: what the pass
// draws before them there can never show, so it need not be drawn. A pixel counts only when it
// lies wholly inside the picture's box and wholly inside the clip the picture is drawn through:
// there the picture's own pixel is written at full coverage and full alpha, whatever lay below.
class OpaqueCover {
public:
    // The picture of step `index`: its box drawn through a clip, both already in device
    // pixels (mapped by a transform that does not turn).
    void add(std::size_t index, const QRectF &deviceBox, const QRectF &deviceClip);
    bool empty() const { return pictures_.empty(); }
    // The pixels the pictures of step `first` and above cover.
    QRegion from(std::size_t first) const;
    // Whether all of `device` lies under the pictures of step `first` and above.
    bool hides(std::size_t first, const QRect &device) const;

    // Whether an object showing `frame` paints every pixel of its box opaque with the frame
    // alone: a frame without alpha, drawn whole, unturned and unmasked, with nothing of its own
    // that lets what is below show (opacity, halftone, knockout, a mask or another's clip).
    static bool opaqueObject(const Annotation &shown, const QImage &frame);
    // The whole device pixels inside `r`.
    static QRect innerPixels(const QRectF &r);

private:
    std::vector<std::pair<std::size_t, QRect>> pictures_;
};

} // namespace pictavo
