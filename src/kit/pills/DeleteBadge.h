#pragma once

#include <QString>

class QToolButton;

namespace pictavo::DeleteBadge {

// Gives a button the look of a hover-delete badge: a filled x-in-a-circle at `pointSize`, black
// glyph on white, a soft shadow, no frame; `toolTip` goes through LE. The button starts hidden.
void configure(QToolButton *button, double pointSize, const QString &toolTip);

} // namespace pictavo::DeleteBadge
