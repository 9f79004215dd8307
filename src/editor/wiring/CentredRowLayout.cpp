/*
 * Lays out a single row from two lists and an optional centre item. setGeometry places the leading
 * items from the left and the trailing ones from the right, and only then fits the centre into
 * what remains, since its limits are the edges those two passes leave behind. The layout owns its
 * items until takeAt hands one out.
 */
#include "editor/wiring/CentredRowLayout.h"

#include "editor/wiring/CentredPlacement.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace pictavo {

CentredRowLayout::CentredRowLayout(QWidget *parent, int margin, int spacing, int gap)
    : QLayout(parent), margin_(margin), spacing_(spacing), gap_(gap) {
    setContentsMargins(0, 0, 0, 0);
}

CentredRowLayout::~CentredRowLayout() {
    // Deletes the layout items only; a QWidgetItem doesn't own its widget, which stays with its
    // parent.
    for (QLayoutItem *item : all())
        delete item;
}

void CentredRowLayout::addLeading(QWidget *w) {
    addChildWidget(w);
    leading_.push_back(new QWidgetItem(w));
    invalidate();
}

void CentredRowLayout::setCentre(QWidget *w) {
    addChildWidget(w);
    delete centre_;
    centre_ = new QWidgetItem(w);
    invalidate();
}

void CentredRowLayout::addTrailing(QWidget *w) {
    addChildWidget(w);
    trailing_.push_back(new QWidgetItem(w));
    invalidate();
}

void CentredRowLayout::addItem(QLayoutItem *item) {
    trailing_.push_back(item);
}

// This order defines the indices of itemAt and takeAt: leading, centre, trailing.
std::vector<QLayoutItem *> CentredRowLayout::all() const {
    std::vector<QLayoutItem *> items = leading_;
    if (centre_)
        items.push_back(centre_);
    items.insert(items.end(), trailing_.begin(), trailing_.end());
    return items;
}

int CentredRowLayout::count() const {
    return int(all().size());
}

QLayoutItem *CentredRowLayout::itemAt(int index) const {
    const auto items = all();
    return index >= 0 && index < int(items.size()) ? items[std::size_t(index)] : nullptr;
}

QLayoutItem *CentredRowLayout::takeAt(int index) {
    QLayoutItem *item = itemAt(index);
    if (!item)
        return nullptr;
    if (item == centre_)
        centre_ = nullptr;
    // Erasing a pointer that a list doesn't hold changes nothing, so both lists can be tried; the
    // caller now owns the item.
    std::erase(leading_, item);
    std::erase(trailing_, item);
    return item;
}

QSize CentredRowLayout::sizeHint() const {
    int w = 2 * margin_, h = 0;
    const auto items = all();
    for (QLayoutItem *item : items) {
        w += item->sizeHint().width();
        h = std::max(h, item->sizeHint().height());
    }
    if (!items.empty())
        w += spacing_ * int(items.size() - 1);
    return {w, h};
}

QSize CentredRowLayout::minimumSize() const {
    // Zero width lets the row shrink below its preferred width.
    return {0, sizeHint().height()};
}

void CentredRowLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    const auto place = [&](QLayoutItem *item, int x, int w) {
        const int h = std::min(item->sizeHint().height(), rect.height());
        item->setGeometry(QRect(x, rect.top() + (rect.height() - h) / 2, w, h));
    };
    int left = rect.left() + margin_;
    for (QLayoutItem *item : leading_) {
        const int w = item->sizeHint().width();
        place(item, left, w);
        left += w + spacing_;
    }
    // Left plus width is the true edge; QRect::right() is one less.
    int right = rect.left() + rect.width() - margin_;
    // Runs backwards so that the item added last ends at the margin.
    for (auto it = trailing_.rbegin(); it != trailing_.rend(); ++it) {
        const int w = (*it)->sizeHint().width();
        right -= w;
        place(*it, right, w);
        right -= spacing_;
    }
    if (!centre_)
        return;
    // The span the neighbours leave, `gap` from each.
    const int lo = (leading_.empty() ? left : left - spacing_ + gap_) - rect.left();
    const int hi = (trailing_.empty() ? right : right + spacing_ - gap_) - rect.left();
    // With width 400, margin 10, spacing 8, gap 12, a leading item of 100 and a trailing one of
    // 60, the span is 122 to 318; a centre preferring 200 narrows to 196 and starts at 122.
    const int w = std::min(centre_->sizeHint().width(), std::max(hi - lo, 0));
    const double x = centredWithin(rect.width(), lo, hi, w);
    place(centre_, rect.left() + int(std::lround(x)), w);
}

} // namespace pictavo
