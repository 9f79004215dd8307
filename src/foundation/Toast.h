#pragma once

#include <QString>
#include <optional>
#include <vector>

class QWidget;

namespace pictavo {

// A short, transient message: a frosted capsule centred near the bottom of the main screen,
// above every window, never taking focus or clicks, fading away by itself. It is never wider
// than the screen (its text wraps), and toasts shown together stack upward instead of covering
// each other (where the desktop places windows itself, the newest hides the others until it
// leaves).
namespace Toast {

// Shows `message` (a Japanese source text, translated before display) for `duration` seconds,
// then fades it out over 0.3 s. Main thread only. Without a screen nothing is shown.
void show(const QString &message, double duration = 2.0);

// The toasts on screen or fading, oldest first.
const std::vector<QWidget *> &panels();

// Whether the desktop, not the program, places the toasts' windows (a Wayland compositor does):
// there only the newest toast is shown. None: as the platform says (tests).
void setCompositorPlacesForTesting(std::optional<bool> places);

} // namespace Toast

} // namespace pictavo
