/*
 * Keeps its panels on top of each other at the upper edge and fits its own fixed height to the one
 * shown. show(int) switches visibility, places panels and footer, then either animates or sets the
 * height and posts the notification. An event filter on the panels catches later size changes of
 * the shown one.
 */
#include "kit/tabs/TabPanelContainer.h"

#include "kit/theme/KitMotion.h"
#include "platform/NotificationCenter.h"

#include <QEvent>

namespace pictavo {

TabPanelContainer::TabPanelContainer(std::vector<QWidget *> panels, int width, QWidget *footer,
                                     double footerGap, QWidget *parent)
    : QWidget(parent), panels_(std::move(panels)), footer_(footer), footerGap_(footerGap) {
    setFixedWidth(width);
    for (QWidget *p : panels_) {
        p->setParent(this);
        p->installEventFilter(this);
    }
    if (footer_)
        footer_->setParent(this);
    anim_.setDuration(KitMotion::tabPanelMs);
    anim_.setEasingCurve(QEasingCurve::InOutQuad);
    // Each animation step fixes the height anew, so a surrounding layout follows the movement.
    connect(&anim_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setFixedHeight(v.toInt()); });
    place();
}

int TabPanelContainer::targetHeight() const {
    // With no panel chosen yet, the current height counts as the target.
    if (shownIdx_ < 0)
        return height();
    const int panelH = panels_[shownIdx_]->sizeHint().height();
    if (!footer_)
        return panelH;
    // A panel of 120 with a gap of 14 and a footer of 30 gives 164.
    return panelH + int(footerGap_) + footer_->sizeHint().height();
}

void TabPanelContainer::place() {
    for (QWidget *p : panels_)
        p->setGeometry(0, 0, width(), p->sizeHint().height());
    if (footer_ && shownIdx_ >= 0) {
        const int top = panels_[shownIdx_]->sizeHint().height() + int(footerGap_);
        footer_->setGeometry(0, top, width(), footer_->sizeHint().height());
    }
}

bool TabPanelContainer::eventFilter(QObject *watched, QEvent *event) {
    // A shown panel that grows or shrinks takes the container with it.
    if (event->type() == QEvent::LayoutRequest && shownIdx_ >= 0 && watched == panels_[shownIdx_] &&
        !isAnimating()) {
        place();
        setFixedHeight(targetHeight());
    }
    return QWidget::eventFilter(watched, event);
}

void TabPanelContainer::show(int index) {
    // Showing the current panel again does nothing and posts nothing.
    if (index < 0 || index >= int(panels_.size()) || index == shownIdx_)
        return;
    shownIdx_ = index;
    for (std::size_t i = 0; i < panels_.size(); ++i)
        panels_[i]->setVisible(int(i) == index);
    // Panels and footer take their final places at once; only the container's height is animated.
    place();
    const int target = targetHeight();
    // window() returns the widget itself when it has no parent, so a container standing alone does
    // not animate.
    const bool inShownWindow = window() != this && window()->isVisible();
    if (didInitialShow_ && inShownWindow) {
        anim_.stop();
        // Starting from the current height lets a switch during a running animation continue
        // without a jump.
        anim_.setStartValue(height());
        anim_.setEndValue(target);
        anim_.start();
    } else {
        anim_.stop();
        setFixedHeight(target);
        didInitialShow_ = true;
    }
    // An animation has only just started at this point, so a listener gets the final height from
    // targetHeight(), not from height().
    NotificationCenter::shared().post(heightChanged,
                                      {{"object", reinterpret_cast<std::uintptr_t>(this)}});
}

} // namespace pictavo
