/*
 * Leaves clicking to QAbstractButton and adds hover state, opacity and a focus ring. The enter,
 * leave, change and focus handlers call the base class first, then update the state and repaint.
 */
#include "kit/controls/EditorButton.h"

#include "kit/controls/FocusRing.h"

#include <QEvent>
#include <QPainter>

namespace pictavo {

EditorButton::EditorButton(QWidget *parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    KitPressable::installAccessibility();
}

void EditorButton::setAlpha(double alpha) {
    alpha_ = alpha;
    setAttribute(Qt::WA_TransparentForMouseEvents, alpha <= 0.01);
    update();
}

bool EditorButton::accessibilityPerformPress() {
    if (!isEnabled() || !shownInTree(this))
        return false;
    // click() follows the button's normal click path, so clicked() is emitted and a checkable
    // button toggles as it would under the mouse.
    click();
    return true;
}

void EditorButton::appearanceChanged() {
    update();
}

void EditorButton::paintContent(QPainter &) {}

void EditorButton::paintEvent(QPaintEvent *) {
    {
        // This painter must end before FocusRing::paint() opens another on the same widget, hence
        // the inner block.
        QPainter p(this);
        p.setOpacity(alpha_);
        paintContent(p);
    }
    FocusRing::paint(this);
}

void EditorButton::enterEvent(QEnterEvent *e) {
    QAbstractButton::enterEvent(e);
    hovered_ = true;
    appearanceChanged();
}

void EditorButton::leaveEvent(QEvent *e) {
    QAbstractButton::leaveEvent(e);
    hovered_ = false;
    appearanceChanged();
}

void EditorButton::changeEvent(QEvent *e) {
    QAbstractButton::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        appearanceChanged();
}

void EditorButton::focusInEvent(QFocusEvent *e) {
    QAbstractButton::focusInEvent(e);
    FocusRing::revealInScrollAreas(this);
    update();
}

void EditorButton::focusOutEvent(QFocusEvent *e) {
    QAbstractButton::focusOutEvent(e);
    update();
}

} // namespace pictavo
