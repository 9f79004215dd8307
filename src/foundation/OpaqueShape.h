#pragma once

class QImage;
class QRegion;
class QWidget;

namespace pictavo {

// A translucent window (a rounded panel, a capsule, a ring) relies on a compositing manager to
// blend its clear pixels with what lies below. Without one, the X server shows those pixels as
// black, so the rounded corners and soft shadows turn into dark squares. Windows kept by this
// helper are cut to their own opaque pixels whenever no compositor runs: the corners show the
// desktop again, at the price of hard edges. With a compositor the window keeps no mask.
// The shape is taken when the window is shown or resized: a window whose opaque pixels grow or
// move while it stays up (the click ripple) is not one to keep.
void keepOpaqueShapeWithoutCompositor(QWidget *window);

// The pixels of `picture` whose alpha reaches `minAlpha`, in the coordinates of a window of
// `logicalWidth` × `logicalHeight` (the picture may be drawn at a higher pixel density).
QRegion opaqueRegion(const QImage &picture, int logicalWidth, int logicalHeight, int minAlpha);

} // namespace pictavo
