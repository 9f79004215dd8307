#pragma once

namespace pictavo::CaptureActions {

// Points the shell's capture and document actions (the status menu, the shortcuts and the HUD,
// a second start's files) at the capture coordinator. Main thread, once at start-up.
void install();

} // namespace pictavo::CaptureActions
