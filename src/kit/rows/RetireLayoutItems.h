#pragma once

#include <QLayout>
#include <QVariant>
#include <QWidget>

namespace pictavo {

// The property that marks a widget its owner keeps across rebuilds (a long list of rows reused
// from one rebuild to the next): retiring only takes it out of the layout.
inline constexpr const char *keptAcrossRebuilds = "pictavoKeptAcrossRebuilds";

inline void keepAcrossRebuilds(QWidget *w) {
    w->setProperty(keptAcrossRebuilds, true);
}

// Empties `layout` for a rebuild, keeping its last `keepLast` items (a trailing stretch). Its
// widgets leave their parent at once (so nothing finds or draws them any more) and are deleted
// later: a rebuild may run inside one of their own clicks. A widget marked with
// keepAcrossRebuilds stays with its parent and its owner; it is hidden unless `keptComeBack`
// says the rebuild that follows puts it back (or hides it itself). With a `holder` (a hidden
// widget of the same window, outside the rebuilt one) the retired widgets wait there instead of
// leaving the window: a widget leaving its window walks the window's whole focus chain, long
// when the window holds a thousand rows.
inline void retireLayoutItems(QLayout *layout, int keepLast = 0, bool keptComeBack = false,
                              QWidget *holder = nullptr) {
    while (layout->count() > keepLast) {
        QLayoutItem *item = layout->takeAt(0);
        if (!item)
            break;
        if (QWidget *w = item->widget()) {
            if (w->property(keptAcrossRebuilds).toBool()) {
                if (!keptComeBack)
                    w->hide();
            } else {
                w->hide();
                w->setParent(holder);
                w->deleteLater();
            }
        }
        delete item;
    }
}

} // namespace pictavo
