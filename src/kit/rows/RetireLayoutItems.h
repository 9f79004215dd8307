#pragma once

#include <QLayout>
#include <QWidget>

namespace pictavo {

// Empties `layout` for a rebuild, keeping its last `keepLast` items (a trailing stretch). Its
// widgets leave their parent at once (so nothing finds or draws them any more) and are deleted
// later: a rebuild may run inside one of their own clicks.
inline void retireLayoutItems(QLayout *layout, int keepLast = 0) {
    while (layout->count() > keepLast) {
        QLayoutItem *item = layout->takeAt(0);
        if (!item)
            break;
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
}

} // namespace pictavo
