/*
 * Computes magnifications for single steps, for the fit and for exact debug factors, and formats
 * one as text. The functions keep no state, and an empty result means that there is no
 * magnification to apply.
 */
#include "editor/wiring/ZoomSteps.h"

#include <algorithm>
#include <cmath>

namespace pictavo::ZoomSteps {

std::optional<double> step(Action action, double current) {
    switch (action) {
    case Action::zoomIn:
        // From 9 a step in gives 11.25, held at 10; from 0.06 a step out gives 0.048, held at
        // 0.05.
        return std::min(current * stepFactor, maxZoom);
    case Action::zoomOut:
        return std::max(current / stepFactor, minZoom);
    case Action::actual:
        return 1.0;
    case Action::fit:
        break;
    }
    return std::nullopt;
}

std::optional<double> fit(QSizeF visible, QSizeF canvas) {
    const double cw = visible.width(), ch = visible.height();
    const double w = canvas.width(), h = canvas.height();
    // Written so that a NaN side fails the test too.
    if (!(cw > 1 && ch > 1 && w > 1 && h > 1))
        return std::nullopt;
    // The tighter side decides: a 1600 x 800 canvas in an 800 x 600 area gives min(0.5, 0.75) *
    // 0.96 = 0.48.
    return std::clamp(std::min(cw / w, ch / h) * fitShare, minZoom, maxZoom);
}

QString label(double magnification) {
    const double percent = std::round(magnification * 100); // halves away from zero
    return QString::number(static_cast<long long>(percent)) + QLatin1Char('%');
}

std::optional<double> debugFactor(double factor) {
    // Tested before the clamp, which would let NaN through and raise 0 to the minimum.
    if (!std::isfinite(factor) || factor <= 0)
        return std::nullopt;
    return std::clamp(factor, debugMinZoom, debugMaxZoom);
}

} // namespace pictavo::ZoomSteps
