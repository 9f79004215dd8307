/*
 * Connects pressable controls to Qt's accessibility layer. A factory wraps widgets that implement
 * KitPressable in a button element, whose press action calls back into the control.
 */
#include "kit/controls/KitPressable.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace pictavo {

// Checks hidden flags from the widget up to its window but not the window's own, so a control in a
// window not yet shown still counts as shown.
bool KitPressable::shownInTree(const QWidget *w) {
    for (; w; w = w->parentWidget()) {
        if (w->isWindow())
            return true;
        if (w->isHidden())
            return false;
    }
    return true;
}

namespace {

// A button element whose press goes through the control's own rule, so the bridge sees the
// same answer (refused while disabled or hidden) as keyboard and mouse.
class PressableAccessible : public QAccessibleWidget {
public:
    PressableAccessible(QWidget *w, KitPressable *p)
        : QAccessibleWidget(w, QAccessible::Button), pressable_(p) {}

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override {
        if (name == pressAction())
            pressable_->accessibilityPerformPress();
    }
    QString text(QAccessible::Text t) const override {
        QString s = QAccessibleWidget::text(t);
        // An image-only button has no text, so its tooltip serves as the name.
        if (t == QAccessible::Name && s.isEmpty())
            s = widget()->toolTip();
        return s;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }

private:
    KitPressable *pressable_;
};

QAccessibleInterface *factory(const QString &, QObject *object) {
    if (auto *w = qobject_cast<QWidget *>(object))
        if (auto *p = dynamic_cast<KitPressable *>(w))
            return new PressableAccessible(w, p);
    // Null tells Qt that this factory does not handle the object.
    return nullptr;
}

} // namespace

void KitPressable::installAccessibility() {
    // The static initialiser runs once, so later calls do not register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

} // namespace pictavo
