/*
 * Two coloured views that decide where the mouse events landing on them end up. The strip accepts
 * presses, moves, releases and double-clicks itself, and calls back when it is reparented into a
 * band window. The pass-through view picks a receiver at each press, first by hitTest and then by
 * widgetBehind, and keeps it in pressedTarget_. Moves and the release follow that receiver
 * wherever the pointer goes, until the release clears it.
 */
#include "kit/fullscreen/HeaderStripViews.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>

namespace pictavo {

bool isBandWindow(const QWidget *window) {
    // The meta-object names the nearest class declared with Q_OBJECT, so a window class without
    // that macro is judged by its base's name.
    return window && QLatin1String(window->metaObject()->className())
                         .contains(QLatin1String("ToolbarFullScreen"));
}

HeaderStripView::HeaderStripView(QWidget *parent) : FillView(parent) {}

bool HeaderStripView::event(QEvent *event) {
    const bool handled = FillView::event(event);
    // A new parent is a move to a new superview and possibly a new window.
    if (event->type() == QEvent::ParentChange && parentWidget() && isBandWindow(window()) &&
        onMovedIntoBand)
        onMovedIntoBand();
    return handled;
}

// The strip's empty area is part of the header: a click there must not reach the window below.
void HeaderStripView::mousePressEvent(QMouseEvent *e) {
    e->accept();
}
void HeaderStripView::mouseReleaseEvent(QMouseEvent *e) {
    e->accept();
}
void HeaderStripView::mouseMoveEvent(QMouseEvent *e) {
    e->accept();
}
void HeaderStripView::mouseDoubleClickEvent(QMouseEvent *e) {
    e->accept();
}

namespace {
bool passThroughIsControl(const QWidget *w) {
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QAbstractSlider *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QLineEdit *>(w);
}
} // namespace

PassThroughFillView::PassThroughFillView(QWidget *parent) : FillView(parent) {
    setMouseTracking(false);
}

QWidget *PassThroughFillView::hitTest(QPoint pointInParent) const {
    QWidget *target = hitForwardTarget.data();
    if (!target || !parentWidget())
        return nullptr;
    // The points below are mapped through the window, which must therefore be an ancestor of both
    // parents.
    if (target->window() != window())
        return nullptr;
    QWidget *targetParent = target->parentWidget();
    if (!targetParent)
        return nullptr;
    const QPoint inWindow = parentWidget()->mapTo(window(), pointInParent);
    const QPoint inTargetParent = targetParent->mapFrom(window(), inWindow);
    if (!target->geometry().contains(inTargetParent))
        return nullptr;
    QWidget *hit = target->childAt(target->mapFromParent(inTargetParent));
    if (!hit)
        hit = target;
    // Climbs from the deepest widget towards the target, so a label inside a button yields the
    // button. The control test comes first, so a target that is itself a control is returned too.
    for (QWidget *w = hit; w; w = w->parentWidget()) {
        if (passThroughIsControl(w))
            return w;
        if (w == target)
            return const_cast<PassThroughFillView *>(this);
    }
    return const_cast<PassThroughFillView *>(this);
}

QWidget *PassThroughFillView::widgetBehind(QPoint pointInWindow) const {
    auto *self = const_cast<PassThroughFillView *>(this);
    const bool was = testAttribute(Qt::WA_TransparentForMouseEvents);
    // childAt skips widgets with this attribute and so finds what lies underneath; the old value
    // is put back at once, or this view would miss later clicks.
    self->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QWidget *behind = window()->childAt(pointInWindow);
    self->setAttribute(Qt::WA_TransparentForMouseEvents, was);
    return behind ? behind : window();
}

void PassThroughFillView::forward(QWidget *to, QMouseEvent *e) {
    const QPointF global = e->globalPosition();
    QMouseEvent copy(e->type(), to->mapFromGlobal(global), e->scenePosition(), global, e->button(),
                     e->buttons(), e->modifiers(), e->pointingDevice());
    QCoreApplication::sendEvent(to, &copy);
}

void PassThroughFillView::mousePressEvent(QMouseEvent *e) {
    const QPoint inParent = mapToParent(e->position().toPoint());
    QWidget *to = hitTest(inParent);
    if (!to && parentWidget())
        to = widgetBehind(parentWidget()->mapTo(window(), inParent));
    // Null means the press stops here, and the moves and release that follow are dropped as well.
    pressedTarget_ = to == this ? nullptr : to;
    if (pressedTarget_)
        forward(pressedTarget_, e);
    e->accept();
}

void PassThroughFillView::mouseReleaseEvent(QMouseEvent *e) {
    if (QWidget *to = pressedTarget_.data())
        forward(to, e);
    pressedTarget_ = nullptr;
    e->accept();
}

void PassThroughFillView::mouseMoveEvent(QMouseEvent *e) {
    if (QWidget *to = pressedTarget_.data())
        forward(to, e);
    e->accept();
}

void PassThroughFillView::mouseDoubleClickEvent(QMouseEvent *e) {
    // A double-click replaces the second press, and the release before it cleared pressedTarget_,
    // so the receiver is chosen anew. The forwarded copy keeps the double-click type.
    mousePressEvent(e);
}

} // namespace pictavo
