#pragma once

#include <QWidget>
#include <functional>
#include <limits>

namespace pictavo {

// A transparent child of the canvas that draws one slice of the annotation list over the movie
// layers below it: the annotations [from, to), or everything above the last movie when it is
// the top overlay. It never takes mouse events; the drawing itself is the canvas's segment pass,
// reached through `paintSegment`.
class GPUFrontOverlayView : public QWidget {
public:
    using SegmentPainter =
        std::function<void(QPainter &, int from, int to, bool isTop, const QRect &dirty)>;

    GPUFrontOverlayView(QWidget *canvas, int from, int to, bool isTop, SegmentPainter paintSegment);

    int from() const { return from_; }
    int to() const { return to_; }
    bool isTop() const { return isTop_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int from_ = 0;
    int to_ = std::numeric_limits<int>::max();
    bool isTop_ = false;
    SegmentPainter paintSegment_;
};

} // namespace pictavo
