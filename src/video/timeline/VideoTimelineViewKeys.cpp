/*
 * Turns arrow keys into nudges or frame steps. onNudge is asked first, and a true result ends the
 * handling; otherwise left and right go to onFrameStep, while up and down go back to QWidget.
 */
#include "video/timeline/VideoTimelineView.h"

#include <QKeyEvent>

namespace pictavo {

namespace {

// The arrow keys by their key codes, which the key-debug log keeps across platforms.
struct Arrow {
    int code;
    double dx, dy;
    int frameStep; // 0: up and down do not step
};

std::optional<Arrow> arrowOf(int key) {
    switch (key) {
    case Qt::Key_Left:
        return Arrow{123, -1, 0, -1};
    case Qt::Key_Right:
        return Arrow{124, 1, 0, 1};
    case Qt::Key_Down:
        return Arrow{125, 0, 1, 0};
    case Qt::Key_Up:
        return Arrow{126, 0, -1, 0};
    default:
        return std::nullopt;
    }
}

} // namespace

void VideoTimelineView::keyPressEvent(QKeyEvent *event) {
    const std::optional<Arrow> arrow = arrowOf(event->key());
    // Arrows with Control held are left to the base class, like any other key.
    if (!arrow || (event->modifiers() & Qt::ControlModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Shift enlarges only the nudge: Shift+Left nudges by dx = -10, but if that is refused the
    // frame step is still -1.
    const double step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    const auto debug = [&](const QString &line) {
        if (keyDebugLog)
            keyDebugLog(line);
    };
    debug(QStringLiteral("timeline.keyDown arrow code=%1").arg(arrow->code));
    if (onNudge && onNudge(arrow->dx * step, arrow->dy * step)) {
        debug(QStringLiteral("timeline.keyDown → nudge handled"));
        event->accept();
        return;
    }
    if (arrow->frameStep == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    debug(QStringLiteral("timeline.keyDown → frameStep"));
    if (onFrameStep)
        onFrameStep(arrow->frameStep);
    event->accept();
}

} // namespace pictavo
