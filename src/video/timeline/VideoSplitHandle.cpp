/*
 * Turns a left-button drag into vertical steps: a press stores the pointer's height in the window,
 * each move hands onDrag the change since the stored one, and a release ends the drag.
 */
#include "video/timeline/VideoSplitHandle.h"

#include <QMouseEvent>
#include <algorithm>

namespace pictavo {

namespace {
// Window y growing upwards, as the bar's height does: Qt's grows downwards.
double windowY(const QMouseEvent *e) {
    return -e->scenePosition().y();
}
} // namespace

VideoSplitHandle::VideoSplitHandle(QWidget *parent) : QWidget(parent) {
    setCursor(Qt::SizeVerCursor);
}

double VideoSplitHandle::resizedBarHeight(double height, double dy, double containerHeight) {
    // The minimum wins in a short container: at height 200 the cap is max(65, 140), so the bar
    // gets 140.
    return std::min(std::max(height + dy, 140.0), std::max(containerHeight - 135, 140.0));
}

void VideoSplitHandle::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton)
        lastWindowY_ = windowY(e);
}

void VideoSplitHandle::mouseMoveEvent(QMouseEvent *e) {
    if (!lastWindowY_)
        return;
    const double y = windowY(e);
    const double dy = y - *lastWindowY_;
    lastWindowY_ = y;
    if (onDrag)
        onDrag(dy);
}

void VideoSplitHandle::mouseReleaseEvent(QMouseEvent *) {
    lastWindowY_.reset();
}

} // namespace pictavo
