#include "terminal/view/widget/EchoBackingStore.h"

#include <QBackingStore>
#include <QRegion>
#include <QWidget>

namespace pictavo::term {

void readyBackingStoreForEcho(QWidget &widget, const QRect &area) {
    if (!widget.isVisible() || area.isEmpty())
        return;
    QWidget *top = widget.window();
    if (!top || top->testAttribute(Qt::WA_TranslucentBackground))
        return;
    QBackingStore *store = top->backingStore();
    // A window shown but not painted yet has a store with no pixels: there is nothing to wait
    // for, and ending a paint of it would reach for an image that does not exist.
    if (!store || store->size().isEmpty() || !store->paintDevice())
        return;
    // Beginning a paint of the area makes the store wait for the server when the area was sent
    // to it since the last wait; nothing is drawn, and the unchanged pixels go out again with
    // the next flush.
    store->beginPaint(QRegion(QRect(widget.mapTo(top, area.topLeft()), area.size())));
    store->endPaint();
}

} // namespace pictavo::term
