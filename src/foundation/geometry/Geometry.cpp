/*
 * Asks Qt for the screens afresh on each call, so a changed layout shows up in the next result.
 */
#include "foundation/geometry/Geometry.h"

#include <QGuiApplication>
#include <QScreen>

namespace pictavo {

double Geometry::primaryScreenHeight() {
    // A plain QCoreApplication fails this cast too.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return 0;
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return 0;
    for (QScreen *s : screens) {
        if (s->geometry().topLeft() == QPoint(0, 0))
            return s->geometry().height();
    }
    return screens.front()->geometry().height();
}

} // namespace pictavo
