#pragma once

#include "canvas/interaction/KeyDecision.h"

#include <QSizeF>
#include <QString>
#include <optional>

namespace pictavo::ZoomSteps {

using Action = CommandAction::Zoom;

// The editor's zoom steps and its fit: 5 % to 1000 %.
inline constexpr double minZoom = 0.05;
inline constexpr double maxZoom = 10;
inline constexpr double stepFactor = 1.25;
// The fit leaves 4 % of the visible area around the framed canvas.
inline constexpr double fitShare = 0.96;

// The magnification after a zoom-in, zoom-out or actual-size step from `current`; none for the
// fit, which depends on the visible area (see fit).
std::optional<double> step(Action action, double current);

// The fit of a canvas of `canvas` points into a visible area of `visible` points; none when
// either side of either size is 1 point or less (the magnification then stays).
std::optional<double> fit(QSizeF visible, QSizeF canvas);

// The zoom pill's text: the magnification in whole percent, halves away from zero ("48%").
QString label(double magnification);

// The control server's exact zoom: none for a factor that is not finite or not above 0;
// others are held within 0.001...100, so the canvas widget stays within Qt's size limit.
inline constexpr double debugMinZoom = 0.001;
inline constexpr double debugMaxZoom = 100;
std::optional<double> debugFactor(double factor);

} // namespace pictavo::ZoomSteps
