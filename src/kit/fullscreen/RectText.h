#pragma once

#include <QRectF>
#include <QString>

namespace pictavo {

// A rectangle as the diagnostics print it: "{{x, y}, {w, h}}", whole numbers without decimals.
QString rectText(const QRectF &r);

} // namespace pictavo
