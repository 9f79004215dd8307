#pragma once

#include <QImage>
#include <QPoint>

namespace pictavo {

// The pointer a desktop sends beside a shared screen's frames (its shape, hotspot and place as
// the stream's cursor metadata) drawn into the frames, as a desktop that draws it in itself
// would show it. Plain pictures only, so that it can be tested without a stream; the stream's
// thread's own.
class PointerOverlay {
public:
    // A new shape (ARGB32, straight alpha) whose hotspot lies at `hotspot` within it; a null
    // picture hides the pointer.
    void setShape(QImage shape, QPoint hotspot);
    // The hotspot's place in the stream's pixels.
    void moveTo(QPoint position) { position_ = position; }
    bool visible() const { return !shape_.isNull(); }
    QPoint position() const { return position_; }

    // Draws the pointer onto `frame`, a fresh picture of the stream's area whose top left is
    // `areaOrigin`, and keeps the pixels it covers.
    void drawOnto(QImage *frame, QPoint areaOrigin);
    // `frame` holds the picture last drawn with drawOnto or redrawOnto (the screen did not
    // change, the pointer did): the pixels the pointer covered come back, and the pointer is
    // drawn at its place now.
    void redrawOnto(QImage *frame, QPoint areaOrigin);

private:
    QImage shape_;
    QPoint hotspot_;
    QPoint position_;
    QImage under_;   // the frame's pixels beneath the pointer as last drawn
    QPoint underAt_; // where in the frame they lie
};

} // namespace pictavo
