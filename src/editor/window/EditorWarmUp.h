#pragma once

namespace pictavo::EditorWarmUp {

// Starts making, on background threads, what every editor window builds from and no document
// changes: the font catalogue its text is set from, the outline icon set its tool strip and
// buttons are drawn from, the icons of its tool strip, framing chips and panel rail, and the
// framing presets' card pictures. Called early in start-up, it runs while the first window's
// file is read and the rest of start-up goes on; the card pictures, which that window does not
// show, wait until a window asked to show its picture first is whole (at once when none is
// asked for yet: call showPictureFirstInNextWindow first). A window that needs a part before it
// is ready waits for it or makes it itself, so nothing looks different, it only comes sooner.
// Main thread.
void start();

} // namespace pictavo::EditorWarmUp
