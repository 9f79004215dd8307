#pragma once

#include <QEasingCurve>

namespace pictavo::KitMotion {

// The kit's one motion for sliding pointers and opening bodies: 0.22 s on the cubic curve
// through (0.32, 0.72) and (0, 1).
inline constexpr int slideMs = 220;
QEasingCurve slideCurve();

// Tab panels change height in 0.18 s.
inline constexpr int tabPanelMs = 180;

} // namespace pictavo::KitMotion
