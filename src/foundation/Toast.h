#pragma once

#include <QString>
#include <vector>

class QWidget;

namespace pictavo {

// A short, transient one-line message: a frosted capsule centred near the bottom of the main
// screen, above every window, never taking focus or clicks, fading away by itself.
namespace Toast {

// Shows `message` (a Japanese source text, translated before display) for `duration` seconds,
// then fades it out over 0.3 s. Main thread only. Without a screen nothing is shown.
void show(const QString &message, double duration = 2.0);

// The toasts on screen or fading, oldest first.
const std::vector<QWidget *> &panels();

} // namespace Toast

} // namespace pictavo
