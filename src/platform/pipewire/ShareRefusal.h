#pragma once

namespace pictavo {

// Why a desktop's share (a screen, the screen under an area, one window) could not be opened.
enum class ShareRefusal {
    none,
    cancelled,  // the user dismissed the desktop's chooser
    refused,    // the desktop said no, or answered without a usable stream
    timedOut,   // the desktop did not answer in time
    noPortal,   // no ScreenCast portal on this desktop, or one that shares no single window
    noPipeWire, // the stream could not be read (no PipeWire, or a build without it)
    elsewhere,  // the desktop shared a screen the area is not on
};

} // namespace pictavo
