/*
 * Turns a requested frame into one that fits the screens: the rectangles from screenGeometries()
 * are the bounds that clamped() limits first the size and then the position to.
 */
#include "panels/island/IslandFrame.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace pictavo::IslandFrame {

std::optional<QRectF> clamped(const QRectF &requested, const std::vector<QRect> &screens) {
    const double x = requested.x(), y = requested.y();
    const double w = requested.width(), h = requested.height();
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h))
        return std::nullopt;
    QRect bounds;
    for (const QRect &screen : screens)
        bounds = bounds.united(screen);
    if (bounds.isEmpty())
        return std::nullopt;
    const double width = std::clamp(w, 1.0, double(bounds.width()));
    const double height = std::clamp(h, 1.0, double(bounds.height()));
    // The size is settled first because this upper bound depends on it: a width within the bounds
    // keeps the bound from falling below the left edge, which std::clamp requires. On one
    // 1920-wide screen at 0, x 1800 with width 640 becomes 1280.
    const double left =
        std::clamp(x, double(bounds.left()), bounds.left() + bounds.width() - width);
    const double top = std::clamp(y, double(bounds.top()), bounds.top() + bounds.height() - height);
    return QRectF(left, top, width, height);
}

std::vector<QRect> screenGeometries() {
    std::vector<QRect> out;
    // Screens exist only with a GUI application; otherwise the empty list makes clamped() return
    // none.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return out;
    for (QScreen *screen : QGuiApplication::screens())
        out.push_back(screen->geometry());
    return out;
}

} // namespace pictavo::IslandFrame
