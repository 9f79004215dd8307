#pragma once

#include "kit/hosting/CanvasHostHooks.h"

#include <QPointer>
#include <QScrollArea>

namespace pictavo {

class OverlayScrollers;

// The scroll view that hosts the canvas on its mat: a canvas smaller than the viewport sits in
// the middle (a larger one scrolls), a press on a handle that sticks out of the canvas reaches
// the canvas, one on the empty mat deselects (during a Space pan both stay here), and the
// selection chrome lies above the viewport so handles are never cut at its edges.
class CanvasScrollView : public QScrollArea {
    Q_OBJECT

public:
    explicit CanvasScrollView(QWidget *parent = nullptr);

    CanvasHostHooks hooks;

    void setCanvas(QWidget *canvas);
    QWidget *canvas() const { return widget(); }

    // The overlay that draws the selection chrome: kept over the viewport, never taking the
    // mouse, repainted as the view scrolls.
    void setOverlay(QWidget *overlay);
    QWidget *overlay() const { return overlay_; }
    // The knob-only bars floating over the viewport's right and bottom edges.
    OverlayScrollers *scrollers() const { return scrollers_; }

    // The magnification the canvas is drawn at, from 0.05 to 10. Setting it keeps the canvas
    // point under `viewportAnchor` where it is (the middle of the viewport without one); a value
    // outside the range is clamped, one that is not a number changes nothing.
    static constexpr double minMagnification = 0.05;
    static constexpr double maxMagnification = 10;
    static double clampedMagnification(double requested, double current);
    double magnification() const { return magnification_; }
    void setMagnification(double magnification);
    void setMagnification(double magnification, QPointF viewportAnchor);
    // The same within other limits (the control server's exact zoom).
    void setMagnification(double magnification, QPointF viewportAnchor, double lo, double hi);

    // Where a press on the mat goes: to the canvas when it lands on a handle sticking out of
    // it, else it deselects everything; during a Space pan it is left with the scroll view.
    enum class PressTarget { canvas, deselect, scrollView };
    PressTarget pressTarget(QPoint viewportPoint) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void placeOverlay();
    bool forwardToCanvas(QMouseEvent *e);

    OverlayScrollers *scrollers_ = nullptr;
    QPointer<QWidget> overlay_;
    bool forwarding_ = false;
    double magnification_ = 1;
};

} // namespace pictavo
