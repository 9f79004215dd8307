#pragma once

#include <QCursor>

namespace pictavo::SelectionCursors {

// Window mode's pointer: an outlined camera (white, with a thin black outline so that it shows on
// any background), hot spot in the middle; the crosshair when the icon cannot be drawn.
const QCursor &camera();

} // namespace pictavo::SelectionCursors
