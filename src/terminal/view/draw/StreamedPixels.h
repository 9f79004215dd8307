#pragma once

#include <QRgb>

namespace pictavo::term {

// Copies `n` 32-bit pixels into memory that is written once and not read again soon (a
// screen's image, tens of megabytes): with SSE2, stores that bypass the cache and do not read
// the destination's memory first, for the aligned middle of the stretch; plain copies
// otherwise. Call finishStreaming() after the last copy, before anything else reads the pixels.
void streamPixels(QRgb *to, const QRgb *from, int n);
// Makes the streamed pixels visible to every later reader, other threads and processes too
// (the X server reading a shared-memory image).
void finishStreaming();

} // namespace pictavo::term
