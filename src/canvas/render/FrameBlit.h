#pragma once

#include <QPainter>
#include <QRegion>
#include <QTransform>
#include <functional>

class QImage;

namespace pictavo {

// Copies a widget's picture (its pixels kept apart, in device pixels at a whole number of them
// per point) onto the window in the widget's paint event, through the widget's painter. When
// that painter writes straight into an image in memory (a raster backing store), the copy may
// be made from other threads as well, each with rows of its own, through a painter of its own
// on that image with the widget painter's mapping and clip: the rows a thread has just drawn
// are shown from there, instead of the whole area being copied once every thread is done.
class FrameBlit {
public:
    // `out`: the widget's painter, begun in its paint event and used for nothing else while
    // the blit lives. `frame`: the picture, `dpr` device pixels per point.
    FrameBlit(QPainter &out, const QImage &frame, double dpr);
    FrameBlit(const FrameBlit &) = delete;
    FrameBlit &operator=(const FrameBlit &) = delete;

    // Whether show() may run on any thread, several at once for areas on rows apart.
    bool fromAnyThread() const { return window_ != nullptr; }
    // Copies `area` (widget points) of the picture onto the window, replacing what was there
    // (on the painting thread only, unless fromAnyThread()).
    void show(const QRegion &area) const;

    // Whether paintOver() may run: fromAnyThread(), with the widget at whole points of a window
    // of a whole number of device pixels per point.
    bool paintsOver() const { return overScale_ > 0; }
    // Whether the window's pixels are `device`'s (a render of the widget elsewhere paints into
    // pixels of its own).
    bool paintsInto(const QPaintDevice *device) const { return device && device == window_; }
    // Lets `draw` paint over the window where the widget lies, on any thread (several at once
    // for areas on rows apart, each clipping to its own): through a painter mapped and clipped
    // to the device as a painter begun on a widget at the same place in the same paint is, in
    // widget points with no world transform.
    void paintOver(const std::function<void(QPainter &)> &draw) const;

private:
    void copy(QPainter &p, const QRegion &area) const;

    QPainter &out_;
    const QImage &frame_;
    double dpr_;
    // The image the widget's painter writes, its pixels, mapping, clip and hints.
    const QImage *window_ = nullptr;
    uchar *windowPixels_ = nullptr;
    QTransform toDevice_;
    QRegion deviceClip_; // empty: none
    QPainter::RenderHints hints_;
    // For paintOver: the window's pixels per point (0: not served) and the widget's place.
    int overScale_ = 0;
    QPoint overAt_;
};

} // namespace pictavo
