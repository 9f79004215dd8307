#pragma once

namespace pictavo {

// What the user can ask of a quick-access card (QuickAccessOverlay::Action).
enum class QuickAccessOverlayAction { annotate, copy, save, pin, share, upload, close, open };

} // namespace pictavo
