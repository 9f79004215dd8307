#pragma once

#include "canvas/layout/WorkspaceFrame.h"

#include <QPointF>
#include <QPointer>
#include <QSizeF>

class QScrollArea;
class QWidget;

namespace pictavo {

// Applies a WorkspaceFrame to the canvas widget inside the editor's scroll area: the widget
// takes the workspace's size (at the current magnification) and the canvas point (0, 0) moves
// to the left and top margins. While margins appear or disappear the scroll position follows,
// so the framed canvas stays where it was on screen. Outside a scroll area it only sizes the
// widget.
class WorkspaceSizer {
public:
    explicit WorkspaceSizer(QWidget *canvas);

    // Widget pixels per canvas point (clamped to 0.05...100; anything else reads as 1).
    void setMagnification(double magnification);
    double magnification() const { return magnification_; }

    // The viewport's size in canvas points; (0, 0) outside a scroll area.
    QSizeF visibleSize() const;

    // Sizes the widget for `frame` and keeps the canvas still on screen. Leaves the widget
    // untouched (and answers false) when it already has that size and origin: resizing makes
    // the widget lay out and draw again.
    bool apply(const WorkspaceFrame &frame);

    // Where the canvas point (0, 0) lies in the widget, in canvas points.
    QPointF canvasOrigin() const { return -frame_.boundsOrigin; }
    const WorkspaceFrame &frame() const { return frame_; }

private:
    QScrollArea *scrollArea() const;

    QPointer<QWidget> canvas_;
    double magnification_ = 1;
    WorkspaceFrame frame_;
};

} // namespace pictavo
