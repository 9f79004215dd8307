#include "canvas/WorkspaceSizer.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace pictavo {

WorkspaceSizer::WorkspaceSizer(QWidget *canvas) : canvas_(canvas) {}

void WorkspaceSizer::setMagnification(double m) {
    magnification_ = std::isfinite(m) && m > 0 ? std::clamp(m, 0.05, 100.0) : 1.0;
}

QScrollArea *WorkspaceSizer::scrollArea() const {
    if (!canvas_ || !canvas_->parentWidget())
        return nullptr;
    auto *area = qobject_cast<QScrollArea *>(canvas_->parentWidget()->parentWidget());
    return area && area->widget() == canvas_ ? area : nullptr;
}

QSizeF WorkspaceSizer::visibleSize() const {
    const QScrollArea *area = scrollArea();
    if (!area)
        return {0, 0};
    return QSizeF(area->viewport()->size()) / magnification_;
}

bool WorkspaceSizer::apply(const WorkspaceFrame &frame) {
    if (!canvas_)
        return false;
    const double m = magnification_;
    // A frame padded to exactly the viewport must not come out one pixel larger through
    // floating-point noise: that would make the view scroll by a pixel and show its bars.
    const auto whole = [](double v) { return int(std::ceil(v - 1e-6)); };
    const QSize pixels(whole(frame.frameSize.width() * m), whole(frame.frameSize.height() * m));
    if (canvas_->size() == pixels && frame.boundsOrigin == frame_.boundsOrigin) {
        frame_ = frame;
        return false;
    }
    // Where the canvas point (0, 0) lies in the viewport before the change.
    const QPointF before = QPointF(canvas_->pos()) + canvasOrigin() * m;
    frame_ = frame;
    canvas_->resize(pixels);
    // A shown widget's resize reaches the scroll area at once, which updates its ranges; a hidden
    // one has no place on screen to keep.
    QScrollArea *area = scrollArea();
    if (!area || !canvas_->isVisible())
        return true;
    // Scroll so that the canvas point (0, 0) lands where it was.
    const QPointF origin = canvasOrigin() * m;
    area->horizontalScrollBar()->setValue(int(std::lround(origin.x() - before.x())));
    area->verticalScrollBar()->setValue(int(std::lround(origin.y() - before.y())));
    return true;
}

} // namespace pictavo
