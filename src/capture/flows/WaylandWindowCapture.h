#pragma once

#include "platform/pipewire/SharedWindow.h"

#include <QString>

namespace pictavo::WaylandWindowCapture {

// What the user is told, translated: as the desktop's chooser opens, that it asks which window;
// where the desktop offers no window pick at all; and why a pick brought nothing.
QString hintText();
QString notOfferedText();
QString refusalText(SharedWindow::Refusal refusal);
// The window was shared but sent no picture.
QString failedText();

} // namespace pictavo::WaylandWindowCapture
