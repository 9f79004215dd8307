#pragma once

#include "panels/PinnedWindowGeometry.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <functional>

class QAbstractButton;

namespace pictavo {

// The face of a pinned capture: the picture in a rounded frame, a close button that shows while
// the pointer is over it, resizing from the edges and corners with the proportions kept, moving
// from anywhere else, and zooming by pinch or Ctrl+wheel.
class PinnedContentView : public QWidget {
public:
    explicit PinnedContentView(QWidget *parent = nullptr);

    std::function<void()> onClose;
    // Called with each zoom increment (0.1 makes the pin a tenth wider).
    std::function<void(double)> onMagnify;

    double aspectRatio = 1;
    PinnedWindowGeometry::WidthRange widthRange{50, 10000};
    void setImage(const QImage &image);

    QAbstractButton *closeButton() const { return closeButton_; }
    int dragEdges() const { return dragEdges_; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;
    void wheelEvent(QWheelEvent *) override;
    bool event(QEvent *) override;

private:
    QImage image_;
    QImage shown_; // image_ at the size it is shown
    QSize shownFor_;
    QAbstractButton *closeButton_ = nullptr;
    int dragEdges_ = PinnedWindowGeometry::none;
    QRectF dragStartFrame_;
    QPointF dragStartMouse_;
    // Set while the pin follows the pointer by itself, where no window manager moves it.
    bool manualMove_ = false;
    QPointF moveGrab_;
};

} // namespace pictavo
