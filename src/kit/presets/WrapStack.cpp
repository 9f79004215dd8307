/*
 * Arranges child widgets in wrapping rows by passing their size hints to WrapLayout, both to
 * answer height queries and to place them, so the two agree for a given width. Adding a view or
 * resizing the stack runs the placement again, which also fixes the stack's height.
 */
#include "kit/presets/WrapStack.h"

#include "kit/presets/WrapLayout.h"

#include <cmath>

namespace pictavo {

WrapStack::WrapStack(QWidget *parent) : QWidget(parent) {
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Fixed);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void WrapStack::addArranged(QWidget *view) {
    view->setParent(this);
    arranged_.push_back(view);
    view->show();
    relayout();
}

std::vector<QSizeF> WrapStack::sizes() const {
    std::vector<QSizeF> out;
    for (QWidget *v : arranged_)
        out.emplace_back(v->sizeHint());
    return out;
}

int WrapStack::heightForWidth(int width) const {
    return int(std::ceil(WrapLayout::compute(sizes(), width, hGap, vGap).height));
}

QSize WrapStack::sizeHint() const {
    return {width(), heightForWidth(width())};
}

void WrapStack::relayout() {
    const WrapLayout l = WrapLayout::compute(sizes(), width(), hGap, vGap);
    for (std::size_t i = 0; i < arranged_.size(); ++i)
        arranged_[i]->setGeometry(l.frames[i].toRect());
    const int h = int(std::ceil(l.height));
    // Setting the height can re-enter through resizeEvent; the height then already matches, which
    // ends the recursion.
    if (height() != h) {
        setFixedHeight(h);
        updateGeometry();
    }
}

void WrapStack::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    relayout();
}

} // namespace pictavo
