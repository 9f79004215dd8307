/*
 * Stacks items from top to bottom, with sizeHint adding up the same heights and gaps that
 * setGeometry then walks to place them, so the two loops must change together. The item list gives
 * the order, and a map keyed by widget holds the gaps that differ from the general spacing. The
 * layout owns its items but not the widgets in them.
 */
#include "kit/inspector/IV2StackLayout.h"

#include <QWidget>
#include <algorithm>

namespace pictavo {

IV2StackLayout::IV2StackLayout(QWidget *parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(10);
    setSizeConstraint(QLayout::SetMinAndMaxSize);
}

IV2StackLayout::~IV2StackLayout() {
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void IV2StackLayout::addItem(QLayoutItem *item) {
    items_.append(item);
}

QLayoutItem *IV2StackLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

// Hands the item to the caller, who must delete it. The widget's custom spacing goes too, so
// adding it again starts with the general spacing.
QLayoutItem *IV2StackLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size())
        return nullptr;
    QLayoutItem *item = items_.takeAt(index);
    if (item->widget())
        custom_.erase(item->widget());
    return item;
}

void IV2StackLayout::setCustomSpacing(QWidget *w, int spacing) {
    custom_[w] = spacing;
    invalidate();
}

void IV2StackLayout::setWidgets(
    const std::vector<std::pair<QWidget *, std::optional<int>>> &widgets) {
    std::map<QWidget *, QLayoutItem *> had;
    for (QLayoutItem *item : std::as_const(items_)) {
        if (item->widget())
            had.emplace(item->widget(), item);
        else
            delete item;
    }
    // Emptied before the loop so that an item appended by addWidget is the last one, ready to be
    // moved into the new order.
    items_.clear();
    QList<QLayoutItem *> ordered;
    for (const auto &[w, spacing] : widgets) {
        if (!w)
            continue;
        if (const auto it = had.find(w); it != had.end()) {
            ordered.append(it->second);
            had.erase(it);
        } else {
            // QLayout makes the item and parents the widget; addItem appends it to items_.
            addWidget(w);
            ordered.append(items_.takeLast());
        }
    }
    // What remains was not asked for. Deleting the layout item leaves its widget alive, with the
    // same parent.
    for (const auto &[w, item] : had)
        delete item;
    items_ = ordered;
    custom_.clear();
    for (const auto &[w, spacing] : widgets)
        if (w && spacing)
            custom_[w] = *spacing;
    invalidate();
}

int IV2StackLayout::spacingAfter(QWidget *w) const {
    const auto it = custom_.find(w);
    return it == custom_.end() ? spacing() : it->second;
}

QList<QWidget *> IV2StackLayout::arrangedWidgets() const {
    QList<QWidget *> out;
    for (QLayoutItem *item : items_)
        if (item->widget())
            out.append(item->widget());
    return out;
}

QSize IV2StackLayout::sizeHint() const {
    int w = 0, h = 0;
    QWidget *previous = nullptr;
    for (QLayoutItem *item : items_) {
        if (item->isEmpty())
            continue;
        // The gap belongs to the visible widget above. Heights 20, 30 and 40 with spacing 10 and a
        // custom 4 after the first give 20 + 4 + 30 + 10 + 40 = 104; with the middle one hidden,
        // 20 + 4 + 40 = 64.
        if (previous)
            h += spacingAfter(previous);
        const QSize s = item->sizeHint();
        w = std::max(w, s.width());
        h += s.height();
        previous = item->widget();
    }
    const QMargins m = contentsMargins();
    return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

void IV2StackLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    const QRect r = rect.marginsRemoved(contentsMargins());
    int y = r.top();
    QWidget *previous = nullptr;
    for (QLayoutItem *item : items_) {
        if (item->isEmpty())
            continue;
        if (previous)
            y += spacingAfter(previous);
        const QSize s = item->sizeHint();
        const int w = std::min(s.width(), r.width());
        item->setGeometry(QRect(r.left(), y, w, s.height()));
        y += s.height();
        previous = item->widget();
    }
}

} // namespace pictavo
