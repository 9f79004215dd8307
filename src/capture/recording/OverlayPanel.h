#pragma once

#include <QWidget>

namespace pictavo {

// The window flags every recording overlay shares: above everything, outside the window
// manager's control (override-redirect), never focused, transparent to the pointer, with a
// transparent background.
namespace OverlayPanel {

void configure(QWidget *panel);

} // namespace OverlayPanel

} // namespace pictavo
