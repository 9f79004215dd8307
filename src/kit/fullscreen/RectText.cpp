/*
 * Formats numbers to at most 12 significant digits: 10.50 prints as 10.5, 20.0 as 20.
 */
#include "kit/fullscreen/RectText.h"

namespace pictavo {

QString rectText(const QRectF &r) {
    const auto n = [](double v) { return QString::number(v, 'g', 12); };
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(n(r.x()), n(r.y()), n(r.width()), n(r.height()));
}

} // namespace pictavo
