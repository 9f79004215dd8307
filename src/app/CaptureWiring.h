#pragma once

namespace pictavo::CaptureWiring {

// Connects the capture flows to what they reach above their layer: the editor, the quick-access
// card, the file manager, the usage reporter and the application's windows (a timed capture
// hides them). Call once at start-up, on the main thread.
void installCaptureFlowHooks();

} // namespace pictavo::CaptureWiring
