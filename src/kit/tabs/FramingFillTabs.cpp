/*
 * Joins a four-tab bar to a container holding the matching panels, with tab i standing for panel
 * i. A click travels from the bar to the container and on to the owner, while select sets both
 * parts directly.
 */
#include "kit/tabs/FramingFillTabs.h"

#include "kit/tabs/InspectorTabBar.h"
#include "kit/tabs/TabPanelContainer.h"

#include <QPointer>
#include <QVBoxLayout>

namespace pictavo {

FramingFillTabs::FramingFillTabs(QWidget *art, QWidget *solid, QWidget *gradient, QWidget *image,
                                 int width, QWidget *footer, std::function<void(int)> onSelect,
                                 QWidget *parent)
    : QWidget(parent) {
    tabBar_ = new InspectorTabBar({QStringLiteral("アート"), QStringLiteral("単色"),
                                   QStringLiteral("グラデーション"), QStringLiteral("画像")},
                                  width, false);
    container_ = new TabPanelContainer({art, solid, gradient, image}, width, footer, 14);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);
    stack->addWidget(tabBar_, 0, Qt::AlignLeft);
    stack->addWidget(container_, 0, Qt::AlignLeft);
    // The guarded pointer turns a click callback into a no-op once this widget is gone.
    QPointer<FramingFillTabs> self(this);
    tabBar_->onSelect = [self, onSelect = std::move(onSelect)](int i) {
        if (!self)
            return;
        self->container_->show(i);
        if (onSelect)
            onSelect(i);
    };
    // The container's first switch sets its height at once and does not reach the owner.
    container_->show(0);
}

void FramingFillTabs::select(int index) {
    tabBar_->select(index);
    // The bar's select does not call back, so the panel has to be switched here as well.
    container_->show(index);
}

} // namespace pictavo
