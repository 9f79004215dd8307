#include "editor/state/ExportProgressEstimate.h"

#include "foundation/Localization.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

QString ExportProgressEstimate::timeLeftText(double seconds) {
    // Halves away from zero; held to a range lround can represent.
    const long whole = std::lround(std::clamp(seconds, 0.0, 1e9));
    if (whole < 60)
        return LE(QStringLiteral("残り 約%d秒"), std::max(whole, 1L));
    return LE(QStringLiteral("残り 約%d分%02d秒"), whole / 60, whole % 60);
}

ExportProgressEstimate::Step ExportProgressEstimate::next(std::optional<double> previous,
                                                          double elapsedSeconds, double fraction) {
    if (!std::isfinite(fraction))
        return {previous, std::nullopt};
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (fraction <= firstEstimateAbove)
        return {previous, std::nullopt};
    const double estimate = elapsedSeconds * (1 - fraction) / fraction;
    // A NaN taken into the running mean would stay in it for good.
    if (!std::isfinite(estimate))
        return {previous, std::nullopt};
    const double smoothed = previous ? 0.7 * *previous + 0.3 * estimate : estimate;
    const int percent = int(fraction * 100);
    return {smoothed, timeLeftText(smoothed) + QStringLiteral(" · %1%").arg(percent)};
}

} // namespace pictavo
