/*
 * Turns usage counters into what a usage bar shows: a text with a fraction, then a colour and a
 * fill width derived from that fraction.
 */
#include "settings/logic/UsageMeter.h"

#include "settings/blocks/SettingsStyle.h"

#include <algorithm>
#include <cmath>

namespace pictavo::UsageMeter {

Meter images(std::int64_t used, std::int64_t limit) {
    return {QStringLiteral("%1 / %2").arg(used).arg(limit),
            limit < 1 ? 0.0 : double(used) / double(limit)};
}

Meter cost(std::int64_t micros, std::int64_t limitMicros) {
    if (limitMicros < 1)
        return {QStringLiteral("0%"), 0.0};
    const double f = double(micros) / double(limitMicros);
    // The fraction stays unrounded: 996 of 1000 reads "100%" but gives 0.996, so its tint is still
    // orange.
    return {QStringLiteral("%1%").arg(static_cast<long long>(std::round(f * 100))), f};
}

Tint tint(double fraction) {
    if (fraction >= 1.0)
        return Tint::red;
    if (fraction >= 0.8)
        return Tint::orange;
    return Tint::accent;
}

QColor color(Tint t) {
    switch (t) {
    case Tint::red:
        return QColor(0xFF, 0x3B, 0x30);
    case Tint::orange:
        return QColor(0xFF, 0x95, 0x00);
    case Tint::accent:
        break;
    }
    return SettingsStyle::accent();
}

double fillWidth(double fraction, double width) {
    // Written as a negation so that NaN also yields no fill.
    if (!(fraction > 0))
        return 0;
    // A fraction of 0.01 on a 200 wide track would be 2, so it becomes 4.
    return std::max(4.0, fraction >= 1 ? width : width * fraction);
}

} // namespace pictavo::UsageMeter
