/*
 * Turns left presses, activation keys and accessibility presses into calls of activate(), all by
 * way of accessibilityPerformPress(), which refuses while the control is disabled or hidden. Hover
 * and enablement changes end in appearanceChanged(), which repaints. Painting draws the subclass's
 * paintContent() at the current alpha and then the focus ring at full strength.
 */
#include "kit/controls/EditorActionControl.h"

#include "kit/controls/ActivationKeys.h"
#include "kit/controls/FocusRing.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QPainter>

namespace pictavo {

EditorActionControl::EditorActionControl(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    KitPressable::installAccessibility();
    updateCursor();
}

void EditorActionControl::setAlpha(double alpha) {
    alpha_ = alpha;
    setAttribute(Qt::WA_TransparentForMouseEvents, alpha <= 0.01);
    update();
}

void EditorActionControl::activate() {}

bool EditorActionControl::accessibilityPerformPress() {
    if (!isEnabled() || !shownInTree(this))
        return false;
    activate();
    return true;
}

void EditorActionControl::appearanceChanged() {
    update();
}

void EditorActionControl::paintContent(QPainter &) {}

void EditorActionControl::paintEvent(QPaintEvent *) {
    {
        // The inner block ends this painter before FocusRing::paint() opens its own, since a
        // widget takes one active painter at a time.
        QPainter p(this);
        p.setOpacity(alpha_);
        paintContent(p);
    }
    FocusRing::paint(this);
}

void EditorActionControl::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton && isEnabled())
        accessibilityPerformPress();
    // Accepted even when nothing fired, so the press does not go on to the parent widget.
    e->accept();
}

void EditorActionControl::mouseReleaseEvent(QMouseEvent *e) {
    e->accept();
}

void EditorActionControl::keyPressEvent(QKeyEvent *e) {
    if (ActivationKeys::activates(*e)) {
        accessibilityPerformPress();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void EditorActionControl::enterEvent(QEnterEvent *e) {
    QWidget::enterEvent(e);
    // Set before appearanceChanged(), so that an override reading isHovered() sees the new state.
    hovered_ = true;
    appearanceChanged();
}

void EditorActionControl::leaveEvent(QEvent *e) {
    QWidget::leaveEvent(e);
    hovered_ = false;
    appearanceChanged();
}

void EditorActionControl::changeEvent(QEvent *e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) {
        updateCursor();
        appearanceChanged();
    }
}

void EditorActionControl::childEvent(QChildEvent *e) {
    QWidget::childEvent(e);
    // Marking direct children is enough, because the attribute covers their own children too.
    if (e->added() && e->child()->isWidgetType())
        static_cast<QWidget *>(e->child())->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void EditorActionControl::focusInEvent(QFocusEvent *e) {
    QWidget::focusInEvent(e);
    FocusRing::revealInScrollAreas(this);
    update();
}

void EditorActionControl::focusOutEvent(QFocusEvent *e) {
    QWidget::focusOutEvent(e);
    update();
}

// A disabled control drops its own cursor and shows its parent's.
void EditorActionControl::updateCursor() {
    if (isEnabled())
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

} // namespace pictavo
