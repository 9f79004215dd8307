/*
 * Sends a drag to the replaceable runner when one is set and to QDrag::exec() otherwise; the
 * supported and preferred actions reach only the latter.
 */
#include "kit/controls/KitDrag.h"

#include <QDrag>

namespace pictavo::KitDrag {

namespace {
Runner &current() {
    static Runner r;
    return r;
}
} // namespace

Qt::DropAction exec(QDrag *drag, Qt::DropActions supported, Qt::DropAction preferred) {
    if (current())
        return current()(drag);
    return drag->exec(supported, preferred);
}

Runner setRunner(Runner runner) {
    Runner previous = std::move(current());
    current() = std::move(runner);
    return previous;
}

} // namespace pictavo::KitDrag
