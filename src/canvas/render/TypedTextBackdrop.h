#pragma once

#include <QImage>
#include <QRegion>
#include <cstdint>

namespace pictavo {

// The canvas's picture under the text being typed in place: what the renderer drew, before the
// typed text went over it. While nothing but the typed text changes, a repaint copies its area
// from here and lays the text over it, instead of drawing the background and every annotation
// again. It knows where it is current, in the widget's points; whatever may have changed
// elsewhere takes its area out. Only at a whole number of device pixels per point, where an
// area of the widget is a whole area of device pixels. Main thread only.
class TypedTextBackdrop {
public:
    // Forgets the picture (the editor closed, the widget's pixels changed size).
    void clear();
    // `area` of the widget may no longer show what the picture holds.
    void forget(const QRegion &area);
    // Whether every point of `region` is current, in a picture of `pixels` at `dpr`.
    bool holds(const QRegion &region, const QSize &pixels, double dpr) const;
    // Keeps `region` of `frame` (the renderer's output there, at `dpr`) as current.
    void keep(const QImage &frame, const QRegion &region, double dpr);
    // Copies `region` of the picture into `frame`; `holds` must be true for it.
    void restore(QImage &frame, const QRegion &region, double dpr) const;
    // Repaints served from the picture so far.
    std::uint64_t restored() const { return restored_; }

    // Whether a widget at `dpr` maps each of its points to whole device pixels.
    static bool servesScale(double dpr);

private:
    QImage picture_;
    QRegion current_;
    double dpr_ = 0;
    mutable std::uint64_t restored_ = 0;
};

} // namespace pictavo
