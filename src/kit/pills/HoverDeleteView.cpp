#include "kit/pills/HoverDeleteView.h"

#include <QToolButton>
#include <algorithm>
#include <vector>

namespace pictavo {

namespace {
std::vector<HoverDeleteView *> &instances() {
    static std::vector<HoverDeleteView *> all;
    return all;
}
} // namespace

HoverDeleteView::HoverDeleteView(QWidget *parent) : QWidget(parent) {
    // A child from the start: a badge without a parent shows as a window of its own, at the
    // screen's corner, the first time the pointer enters.
    deleteButton_ = new QToolButton(this);
    deleteButton_->hide();
    setAttribute(Qt::WA_Hover);
    instances().push_back(this);
}

HoverDeleteView::~HoverDeleteView() {
    auto &all = instances();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void HoverDeleteView::hideAll() {
    for (HoverDeleteView *v : instances())
        v->deleteButton_->hide();
}

int HoverDeleteView::liveCount() {
    return int(instances().size());
}

void HoverDeleteView::enterEvent(QEnterEvent *e) {
    QWidget::enterEvent(e);
    hideAll();
    deleteButton_->show();
}

void HoverDeleteView::leaveEvent(QEvent *e) {
    QWidget::leaveEvent(e);
    deleteButton_->hide();
}

} // namespace pictavo
