#pragma once

#include <QColor>
#include <QString>
#include <cstdint>

namespace pictavo::UsageMeter {

enum class Tint { accent, orange, red };

struct Meter {
    QString detail;
    double fraction = 0;
};

// "used / limit"; the fraction is 0 when the limit is below 1.
Meter images(std::int64_t used, std::int64_t limit);
// The whole percentage (halves away from zero) and "%"; 0 when the limit is below 1.
Meter cost(std::int64_t micros, std::int64_t limitMicros);
Tint tint(double fraction);
QColor color(Tint tint);
// The fill's width on a track `width` wide: at least 4 when anything is used, never past
// the track.
double fillWidth(double fraction, double width);

} // namespace pictavo::UsageMeter
