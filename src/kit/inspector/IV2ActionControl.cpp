/*
 * Translates raw widget events into two hooks for subclasses: activate() for a press or key, and
 * appearanceChanged() for hover and enablement. Focus changes only schedule a repaint.
 * Constructing a control also installs the accessibility factory.
 */
#include "kit/inspector/IV2ActionControl.h"

#include "kit/inspector/IV2Accessibility.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace pictavo {

IV2ActionControl::IV2ActionControl(QWidget *parent) : QWidget(parent) {
    IV2Accessibility::install();
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
}

void IV2ActionControl::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton || !isEnabled()) {
        // An ignored press travels on to the parent widget.
        e->ignore();
        return;
    }
    activate();
}

void IV2ActionControl::keyPressEvent(QKeyEvent *e) {
    // Shift and the keypad flag do not count as a chord; keypad Enter carries that flag and must
    // still activate.
    const bool chord = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const int k = e->key();
    if (!chord && isEnabled() &&
        (k == Qt::Key_Return || k == Qt::Key_Space || k == Qt::Key_Enter)) {
        activate();
        return;
    }
    QWidget::keyPressEvent(e);
}

void IV2ActionControl::enterEvent(QEnterEvent *e) {
    QWidget::enterEvent(e);
    hovered_ = true;
    appearanceChanged();
}

void IV2ActionControl::leaveEvent(QEvent *e) {
    QWidget::leaveEvent(e);
    hovered_ = false;
    appearanceChanged();
}

void IV2ActionControl::changeEvent(QEvent *e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) {
        // A disabled control leaves the tab order and rejoins it when enabled.
        setFocusPolicy(isEnabled() ? Qt::StrongFocus : Qt::NoFocus);
        appearanceChanged();
    }
}

void IV2ActionControl::childEvent(QChildEvent *e) {
    QWidget::childEvent(e);
    // The attribute also covers the child's own descendants, so nested labels need no handling.
    if (e->added())
        if (auto *w = qobject_cast<QWidget *>(e->child()))
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IV2ActionControl::focusInEvent(QFocusEvent *e) {
    QWidget::focusInEvent(e);
    update();
}

void IV2ActionControl::focusOutEvent(QFocusEvent *e) {
    QWidget::focusOutEvent(e);
    update();
}

} // namespace pictavo
