#pragma once

namespace pictavo::CaptureWiring {

// Connects the capture flows to what they reach above their layer: the quick-access card, the
// file manager and the capture usage event. Call once at start-up, on the main thread.
void installCaptureFlowHooks();

} // namespace pictavo::CaptureWiring
