/*
 * Hosts one editor widget at a time in a popup next to a colour well and keeps the popup's size
 * matched to that editor. open() ties a well to a content widget, and the hide event clears the
 * well's active mark, so the mark goes however the popup closes. Both are held as QPointers, so
 * either may be destroyed while the popup lives. A height change announced by a tab panel reaches
 * refit() through an observer that is registered from constructor to destructor.
 */
#include "editor/inspector/InspectorColorPopover.h"

#include "kit/color/swatches/ColorWellRow.h"
#include "kit/tabs/TabPanelContainer.h"
#include "kit/theme/EditorTheme.h"
#include "platform/NotificationCenter.h"

#include <QLayout>
#include <QVBoxLayout>
#include <cmath>

namespace pictavo {

InspectorColorPopover::InspectorColorPopover(QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(12, 12, 12, 12);
    l->setSizeConstraint(QLayout::SetFixedSize);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, EditorTheme::panelBg());
    setPalette(pal);
    QPointer<InspectorColorPopover> self(this);
    observer_ = NotificationCenter::shared().addObserver(TabPanelContainer::heightChanged,
                                                         [self](const Notification &) {
                                                             if (self && self->isVisible())
                                                                 self->refit();
                                                         });
}

InspectorColorPopover::~InspectorColorPopover() {
    NotificationCenter::shared().removeObserver(observer_);
}

void InspectorColorPopover::open(QWidget *content, ColorWellRow *well) {
    if (!content || !well || !well->window() || !well->isVisible())
        return;
    // Hiding runs hideEvent, which marks the old well inactive. It has to come before
    // setActive(true) below, or reopening on the same well would leave it unmarked.
    if (isVisible())
        hide();
    if (well_ && well_ != well)
        well_->setActive(false);
    well_ = well;
    well->setActive(true);
    if (content_ != content) {
        if (content_) {
            layout()->removeWidget(content_);
            // It stays a hidden child, so the popover keeps owning every editor it hosted.
            content_->hide();
        }
        content_ = content;
        content->setParent(this);
        layout()->addWidget(content);
        content->show();
    }
    // Sized before show(), so the popup appears at its fitting size.
    refit();
    const QPoint anchor = well->mapToGlobal(QPoint(well->width() + 6, 0));
    move(anchor);
    show();
}

void InspectorColorPopover::refit() {
    layout()->activate();
    const QSize fit = sizeHint();
    if (std::abs(fit.height() - height()) > 0.5 || std::abs(fit.width() - width()) > 0.5)
        resize(fit);
}

void InspectorColorPopover::hideEvent(QHideEvent *e) {
    if (well_)
        well_->setActive(false);
    QWidget::hideEvent(e);
}

} // namespace pictavo
